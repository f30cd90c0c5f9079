/*
 * Reads Codex's thread list, thread names and running turns from two SQLite databases and one
 * JSON-lines file in its home folder. Each function opens its source, copies the rows out and
 * closes it again, so no handle or state outlives a call. A source that is missing or can't be
 * opened gives an empty result, not an error, so callers can't tell it from one with no entries.
 * Both database readers go through open(), which returns a connection only after a test query has
 * worked on it.
 */
#include "Usage/CodexThreads.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <sqlite3.h>

namespace {

constexpr int busyMs = 50; // a write in progress makes this scan go without, not wait
// 4 MiB, the most that is read from the end of the name index.
constexpr qint64 indexBytes = 4 << 20;

// Gives nothing for SQL NULL and for text that is blank after trimming. The text is fetched before
// its length, as SQLite may convert the value first, and the length has to be that of the UTF-8
// form.
std::optional<QString> columnText(sqlite3_stmt* statement, int column)
{
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    if (!bytes)
        return std::nullopt;
    const QString value = QString::fromUtf8(bytes, sqlite3_column_bytes(statement, column)).trimmed();
    return value.isEmpty() ? std::nullopt : std::optional(value);
}

// Opened read-only: Codex writes its database in WAL mode, where a reader never blocks the
// writer. Where the folder refuses the reader its shared-memory file, the file is read as it
// stands on disk instead.
sqlite3* open(const QString& path)
{
    // Encoded because SQLite parses this as a URI: a raw "?" or "#" in a folder's name would end
    // the path early, so "a?b" has to be passed as "a%3Fb".
    const QByteArray uri = QUrl::fromLocalFile(path).toEncoded();
    for (const char* options : {"?mode=ro", "?mode=ro&immutable=1"}) {
        sqlite3* db = nullptr;
        const int opened = sqlite3_open_v2(uri + options, &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        if (opened == SQLITE_OK) {
            sqlite3_busy_timeout(db, busyMs);
            // Opening alone doesn't read the file yet, so a database that can't be used often
            // shows only at the first query. SQLITE_DONE is accepted too: it means a readable
            // database without tables.
            sqlite3_stmt* probe = nullptr;
            const int prepared = sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master LIMIT 1", -1, &probe, nullptr);
            const int stepped = prepared == SQLITE_OK ? sqlite3_step(probe) : prepared;
            // Finalized before any close, since sqlite3_close refuses while a statement is left; a
            // null statement does no harm.
            sqlite3_finalize(probe);
            if (stepped == SQLITE_ROW || stepped == SQLITE_DONE)
                return db;
        }
        // Needed even when opening failed, as SQLite usually hands out a handle then as well.
        sqlite3_close(db);
    }
    return nullptr;
}

} // namespace

QList<CodexThreads::Thread> CodexThreads::recent(const QString& codexHome, int limit)
{
    const QString path = codexHome + QStringLiteral("/state_5.sqlite");
    if (!QFileInfo(path).isFile())
        return {};
    sqlite3* db = open(path);
    if (!db)
        return {};
    QList<Thread> threads;
    sqlite3_stmt* statement = nullptr;
    const char* query = "SELECT id, rollout_path, cwd, title, created_at_ms, updated_at_ms, git_branch FROM threads"
                        " WHERE NOT archived ORDER BY updated_at_ms DESC LIMIT ?";
    // A table or column that doesn't exist makes the prepare fail, which leaves the list empty.
    if (sqlite3_prepare_v2(db, query, -1, &statement, nullptr) == SQLITE_OK) {
        // Parameters are numbered from 1, while the result columns below start at 0.
        sqlite3_bind_int(statement, 1, limit);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            Thread thread;
            thread.id = columnText(statement, 0).value_or(QString());
            thread.rolloutPath = columnText(statement, 1).value_or(QString());
            thread.cwd = columnText(statement, 2).value_or(QString());
            thread.title = columnText(statement, 3);
            thread.createdMs = sqlite3_column_int64(statement, 4);
            thread.updatedMs = sqlite3_column_int64(statement, 5);
            thread.branch = columnText(statement, 6);
            // Applied after the query's LIMIT, so the list can be shorter than `limit` even when
            // more threads exist.
            if (!thread.id.isEmpty() && !thread.id.contains(u'/'))
                threads.append(thread);
        }
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return threads;
}

QHash<QString, QString> CodexThreads::names(const QString& codexHome)
{
    QHash<QString, QString> names;
    QFile file(codexHome + QStringLiteral("/session_index.jsonl"));
    if (!file.open(QIODevice::ReadOnly))
        return names;
    // The seek may land inside a line. That cut line doesn't parse as an object, so it yields no
    // id and is skipped below like a blank one.
    if (file.size() > indexBytes)
        file.seek(file.size() - indexBytes);
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QJsonObject object = QJsonDocument::fromJson(line).object();
        const QString id = object.value(QLatin1String("id")).toString();
        const QString name = object.value(QLatin1String("thread_name")).toString().trimmed();
        // A later line replaces an earlier one with the same id, so the last name wins; a blank
        // name is passed over and leaves the earlier one in place.
        if (!id.isEmpty() && !name.isEmpty())
            names.insert(id, name);
    }
    return names;
}

// Maps the id of each thread whose latest turn is still running to that turn's start in
// milliseconds since 1970.
QHash<QString, qint64> CodexThreads::turnsInProgress(const QString& codexHome)
{
    QHash<QString, qint64> turns;
    const QString path = codexHome + QStringLiteral("/thread_history_1.sqlite");
    if (!QFileInfo(path).isFile())
        return turns;
    sqlite3* db = open(path);
    if (!db)
        return turns;
    // Only a thread's latest turn counts: one that Codex left in progress when it ended stays
    // so, under the turns of a later session that resumed the thread.
    sqlite3_stmt* statement = nullptr;
    // With turn 3 still 'inProgress' and turn 7 in another state, the subquery gives 7, row 3
    // doesn't match it, and the thread is left out.
    const char* query = "SELECT thread_id, started_at FROM thread_turns AS t WHERE status = 'inProgress'"
                        " AND rollout_ordinal = (SELECT MAX(rollout_ordinal) FROM thread_turns WHERE thread_id = t.thread_id)";
    if (sqlite3_prepare_v2(db, query, -1, &statement, nullptr) == SQLITE_OK) {
        while (sqlite3_step(statement) == SQLITE_ROW) {
            const QString id = columnText(statement, 0).value_or(QString());
            // Codex dates a turn in seconds.
            const qint64 started = sqlite3_column_int64(statement, 1);
            // A start of 1700000000 becomes 1700000000000. A NULL or negative one becomes 0, which
            // keeps the thread in the result with its start unknown.
            if (!id.isEmpty())
                turns.insert(id, started > 0 ? started * 1000 : 0);
        }
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return turns;
}
