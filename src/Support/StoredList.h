#pragma once

#include "Support/Log.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QList>
#include <QString>

#include <optional>

struct stat;

// The rules every store that keeps a list on disk follows when it reads it back, so that one
// damaged record, a date from a clock gone wrong or a file another program mangled never costs
// the user the rest of the list:
// - a date outside what the writers can write again (years 1 to 9999) is brought into range;
// - an element that can't be decoded is skipped with one log line, the others are kept; before
//   the store writes the file without it, it is kept aside, exactly as the file held it, in
//   a file named as an unreadable file is (below), and one log line says where;
// - a file that isn't a list at all, or that is there but can't be opened or read, is never
//   written over: before the store writes a new one, the old one is kept aside as
//   "NAME.unreadable-<time>", and the user is told where.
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

// A store's file as it was read.
struct FileRead {
    std::optional<QByteArray> bytes; // its whole contents, where they could be read
    int error = 0; // why a file that is there couldn't be read (an errno value); 0 otherwise
    std::optional<QString> setAside; // where a file far too large to be the store's went
    bool missing() const { return !bytes && error == 0; }
};

// Reads a store's file, following links; `info`, when given, gets the identity of the file the
// bytes came from. Only a file that isn't there (or can't be: a folder on its way is a file) is
// missing. One that is there but can't be opened or read (no permission, a read error, a folder
// in its place) is unreadable: the store treats it as it treats a file it can't parse, so it is
// never taken for an empty list and written over.
// A file larger than `maxBytes` (each store passes a bound far above what it ever writes) is
// not read at all, which would hold the start for minutes and its memory: it is renamed aside
// as an unreadable file is, with one log line, and reads as missing, so the store starts anew.
// Where it can't be renamed it is unreadable (EFBIG).
// Nothing else is logged: the caller says what it does about it.
FileRead read(const QString& path, struct stat* info = nullptr, qint64 maxBytes = -1);

// The bytes parsed as a JSON array; nothing (after one log line naming `path`) when they aren't one.
std::optional<QJsonArray> parseArray(const QByteArray& bytes, const QString& path);

// Logs that the element at `index` of `path` was skipped.
void logSkipped(const QString& path, qsizetype index);

// Every element `decode` (JSON value -> std::optional<T>) accepts, in order; each one it
// refuses is skipped with one log line, and its index added to `skipped` when given.
template <typename T, typename Decode>
QList<T> decodeEach(const QJsonArray& array, Decode decode, const QString& path, QList<qsizetype>* skipped = nullptr)
{
    QList<T> items;
    items.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i) {
        if (std::optional<T> item = decode(array.at(i))) {
            items << std::move(*item);
        } else {
            logSkipped(path, i);
            if (skipped)
                *skipped << i;
        }
    }
    return items;
}

// The elements at `indexes` of `array`, which was parsed from `bytes`, each exactly as `bytes`
// holds it, as a JSON array of their own; empty when `indexes` is.
QByteArray elementsAsWritten(const QByteArray& bytes, const QJsonArray& array, const QList<qsizetype>& indexes);

// The log line for a file that is there but couldn't be read with `error` (an errno value).
void logUnreadable(const QString& path, int error);

// The name an unreadable file is moved to: "NAME.unreadable-20240102-030405".
QString asidePath(const QString& path, const QDateTime& now = QDateTime::currentDateTime());

// Keeps the unreadable file at `path` next to it (see asidePath), before the store writes a new
// file there, and logs where it went: a copy of `bytes`, the bytes read from it, or where it
// couldn't be read at all (no bytes), the file itself, renamed. Returns where it went; nothing
// when it couldn't be kept, in which case the caller must not write `path`.
std::optional<QString> keepAside(const QString& path, const std::optional<QByteArray>& bytes);

// Keeps the elements of the file at `path` that couldn't be read (`elements`, made by
// elementsAsWritten) next to it, named as an unreadable file is, before the store writes the
// file without them, and logs where they went in one line. Returns where; nothing when they
// couldn't be kept, in which case the caller must not write `path`.
std::optional<QString> keepElementsAside(const QString& path, const QByteArray& elements);

// The one-sentence notice for a user whose file was kept aside.
QString keptAsideNotice(const QString& path, const QString& aside);

} // namespace StoredList
