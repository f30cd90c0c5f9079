#pragma once

#include "Support/Log.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QList>
#include <QString>

#include <optional>

// The rules every store that keeps a list on disk follows when it reads it back, so that one
// damaged record, a date from a clock gone wrong or a file another program mangled never costs
// the user the rest of the list:
// - a date outside what the writers can write again (years 1 to 9999) is brought into range;
// - an element that can't be decoded is skipped with one log line, the others are kept;
// - a file that isn't a list at all is never written over: before the store writes a new one,
//   the old one is moved aside as "NAME.unreadable-<time>", and the user is told where.
namespace StoredList {

// The earliest and latest moments every store can write (0001-01-01T00:00:00Z to
// 9999-12-31T23:59:59Z, whole seconds as later.json keeps them), as milliseconds since 1970.
qint64 earliestMs();
qint64 latestMs();

// `date` brought into the writable range (an invalid date is left as it is).
QDateTime bounded(const QDateTime& date);

// Milliseconds since 1970 for a number of seconds since `epochMs`, or nothing when it isn't a
// finite number. Out-of-range values are brought into the writable range first, so no
// conversion or sum here can overflow.
std::optional<qint64> msFromSeconds(double seconds, qint64 epochMs);

// The bytes parsed as a JSON array; nothing (after one log line naming `path`) when they aren't one.
std::optional<QJsonArray> parseArray(const QByteArray& bytes, const QString& path);

// Logs that the element at `index` of `path` was skipped.
void logSkipped(const QString& path, qsizetype index);

// Every element `decode` (JSON value -> std::optional<T>) accepts, in order; each one it
// refuses is skipped with one log line.
template <typename T, typename Decode>
QList<T> decodeEach(const QJsonArray& array, Decode decode, const QString& path)
{
    QList<T> items;
    items.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i) {
        if (std::optional<T> item = decode(array.at(i)))
            items << std::move(*item);
        else
            logSkipped(path, i);
    }
    return items;
}

// The name an unreadable file is moved to: "NAME.unreadable-20240102-030405".
QString asidePath(const QString& path, const QDateTime& now = QDateTime::currentDateTime());

// Keeps a copy of the unreadable `bytes` read from `path` next to it (see asidePath), before the
// store writes a new file there, and logs where it went. Returns the copy's path; nothing when no
// copy could be made, in which case the caller must not write `path`.
std::optional<QString> keepAside(const QString& path, const QByteArray& bytes);

// The one-sentence notice for a user whose file was kept aside.
QString keptAsideNotice(const QString& path, const QString& aside);

} // namespace StoredList
