#pragma once

#include "Platform/Calendar/Calendars.h"

#include <QList>
#include <QThreadPool>
#include <QtConcurrent>

#include <functional>
#include <optional>

// Reads and parses every item file of some collections on the thread pool (thousands of small
// files: the waiting for the disk and the parsing both spread over the cores), and hands back
// the results in collection and file-name order. `parse` gets the path and the bytes and
// answers nothing for a file it can't read, which is then skipped with a log line.
namespace CalendarFiles {

template <typename T>
struct Parsed {
    qsizetype collection = 0; // index into the collections given
    QString path;
    T value;
};

// Past this, an item file is no event or reminder anyone wrote: it is skipped with one log line,
// unread, and never rewritten.
inline constexpr qint64 MaxItemBytes = 16LL * 1024 * 1024;

// An item file's bytes; nothing where it can't be opened or is past MaxItemBytes.
std::optional<QByteArray> readFile(const QString& path);

// The pool the files are parsed on. Not the app's work pool (`WorkPool::shared()`): the stores
// call parseAll from a job of that pool, and waiting there for jobs queued behind it deadlocks
// once every one of its threads is such a waiting job (two loads at once on a two-core machine).
QThreadPool* parsePool();
void logUnreadable(const QString& path);

template <typename T>
QList<Parsed<T>> parseAll(const QList<Calendars::Collection>& collections,
                          const std::function<std::optional<T>(const QByteArray&)>& parse)
{
    QList<std::pair<qsizetype, QString>> files;
    for (qsizetype i = 0; i < collections.size(); ++i)
        for (const QString& path : Calendars::itemFiles(collections[i]))
            files.append({i, path});
    const QList<std::optional<Parsed<T>>> parsed = QtConcurrent::blockingMapped(
        parsePool(), files, [&](const std::pair<qsizetype, QString>& f) -> std::optional<Parsed<T>> {
            const auto bytes = readFile(f.second);
            if (!bytes)
                return std::nullopt; // removed since the folder was listed
            auto value = parse(*bytes);
            if (!value) {
                logUnreadable(f.second);
                return std::nullopt;
            }
            return Parsed<T>{f.first, f.second, std::move(*value)};
        });
    QList<Parsed<T>> out;
    for (const auto& p : parsed)
        if (p)
            out << *p;
    return out;
}

} // namespace CalendarFiles
