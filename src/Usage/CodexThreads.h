#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// What Codex keeps about its threads beside their rollouts: the table `threads` of its state
// database (state_5.sqlite) and the names of session_index.jsonl. Read only, and never in a way
// that could hold Codex up: the database is opened read-only and a busy one reads as empty.
namespace CodexThreads {

struct Thread {
    QString id;
    QString rolloutPath;
    QString cwd;
    std::optional<QString> title;
    qint64 createdMs = 0;
    qint64 updatedMs = 0;
    std::optional<QString> branch;
    bool operator==(const Thread&) const = default;
};

// The threads not archived, the most recently updated first, at most `limit` of them; none when
// the database is missing, unreadable or of a shape this reader doesn't know.
QList<Thread> recent(const QString& codexHome, int limit = 200);

// The name each thread was last given in session_index.jsonl, by thread id.
QHash<QString, QString> names(const QString& codexHome);

} // namespace CodexThreads
