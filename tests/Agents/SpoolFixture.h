#pragma once

// Writing spool events and reading answers the way the hook script and the tool do.

#include "Agents/AgentStore.h"
#include "Support/Paths.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace SpoolFixture {

// A fixed "now" for tests: 2024-03-01 12:00:00 UTC.
inline QDateTime now() { return QDateTime::fromSecsSinceEpoch(1709294400, Qt::UTC); }

// The process id an event names by default: the test's own, alive as long as the test, since
// the store drops a request whose hook has gone.
inline qint64 livePid() { return QCoreApplication::applicationPid(); }

// An event name as the tool writes it: microseconds since 1970, a hyphen, a process id.
inline QString eventName(const QDateTime& at, qint64 pid = livePid(), int micros = 0)
{
    return QStringLiteral("%1%2-%3").arg(at.toSecsSinceEpoch()).arg(micros, 6, 10, QLatin1Char('0')).arg(pid);
}

// JSON written with single quotes, for readable tables: {'a':'b'} is {"a":"b"}.
inline QByteArray json(const char* text) { return QByteArray(text).replace('\'', '"'); }

inline void writeRaw(const QString& fileName, const QByteArray& bytes)
{
    QDir().mkpath(Paths::events());
    QFile file(Paths::events() + QLatin1Char('/') + fileName);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Writes one event under its hidden temporary name, then renames it into place.
inline QString write(const QJsonObject& event, const QDateTime& at, qint64 pid = livePid(), int micros = 0)
{
    const QString name = eventName(at, pid, micros);
    const QString folder = Paths::events();
    QDir().mkpath(folder);
    const QString temp = folder + QStringLiteral("/.") + name + QStringLiteral(".tmp");
    QFile file(temp);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(QJsonDocument(event).toJson(QJsonDocument::Compact));
    file.close();
    QFile::rename(temp, folder + QLatin1Char('/') + name + QStringLiteral(".json"));
    return name;
}

inline QJsonObject claude(const QJsonObject& payload)
{
    return {{QStringLiteral("agent"), QStringLiteral("claude")}, {QStringLiteral("payload"), payload}};
}

// A microsecond for the next event a test sends, one after the last: the events sent within one
// second keep their order.
inline int nextMicros()
{
    static int micros = 0;
    return ++micros % 1000000;
}

// Hands `event` to `store` as the hook script would: in the spool, dated `ageSeconds` ago.
inline void deliver(AgentStore& store, const QJsonObject& event, qint64 ageSeconds)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    write(event, now.addSecs(-ageSeconds), livePid(), nextMicros());
    store.processEvents(AgentStore::noLimit, now);
}

// One Claude Code hook event of `session`, working in /home/me/src/<session>, `ageSeconds` ago.
inline void send(AgentStore& store, const QString& session, const QString& event, qint64 ageSeconds, QJsonObject extra = {})
{
    extra.insert(QStringLiteral("session_id"), session);
    extra.insert(QStringLiteral("hook_event_name"), event);
    extra.insert(QStringLiteral("cwd"), QStringLiteral("/home/me/src/") + session);
    deliver(store, claude(extra), ageSeconds);
}

// Every entry but folders: FIFOs and dangling links too.
inline QStringList spoolFiles()
{
    return QDir(Paths::events()).entryList(QDir::Files | QDir::System | QDir::Hidden, QDir::Name);
}

inline QStringList answerFiles()
{
    return QDir(Paths::answers()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

inline void clearFolders()
{
    QDir(Paths::events()).removeRecursively();
    QDir(Paths::answers()).removeRecursively();
    QDir().mkpath(Paths::events());
}

} // namespace SpoolFixture
