#pragma once

// Small transcript and session-log fixtures written into the test's temporary HOME.
#include "TestHome.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace UsageFixture {

inline QString claudeProjects() { return TestHome::path() + QStringLiteral("/.claude/projects"); }
inline QString codexSessions() { return TestHome::path() + QStringLiteral("/.codex/sessions"); }

inline void reset()
{
    QDir(TestHome::path() + QStringLiteral("/.claude")).removeRecursively();
    QDir(TestHome::path() + QStringLiteral("/.config/claude")).removeRecursively();
    QDir(TestHome::path() + QStringLiteral("/.codex")).removeRecursively();
}

inline QString iso(const QDateTime& at) { return at.toUTC().toString(Qt::ISODateWithMs); }

inline QByteArray json(const QJsonObject& object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); }

// An assistant line of a Claude Code transcript; `tokens` go to input_tokens.
inline QByteArray claudeLine(const QDateTime& at, qint64 tokens, const QString& id, const QString& requestId = {},
                             const QString& model = QStringLiteral("claude-opus-4-1"))
{
    QJsonObject message{{"id", id}, {"model", model}, {"role", "assistant"}, {"usage", QJsonObject{{"input_tokens", tokens}, {"output_tokens", 0}, {"cache_creation_input_tokens", 0}, {"cache_read_input_tokens", 0}}}};
    QJsonObject line{{"type", "assistant"}, {"timestamp", iso(at)}, {"message", message}};
    if (!requestId.isEmpty())
        line.insert("requestId", requestId);
    return json(line);
}

inline void append(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::Append))
        file.write(bytes.endsWith('\n') ? bytes : bytes + '\n');
}

inline void appendLines(const QString& path, const QList<QByteArray>& lines)
{
    for (const QByteArray& line : lines)
        append(path, line);
}

} // namespace UsageFixture
