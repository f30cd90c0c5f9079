#pragma once

// One line of an agent's JSON-lines log (a Claude Code transcript, a Codex rollout), as the
// process scanner's readers take it: the object it holds, and its ISO time stamps.

#include <QByteArrayView>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>

#include <optional>

namespace TranscriptLine {

// The line's object; nothing for a line that isn't one (cut off, or not JSON at all).
inline std::optional<QJsonObject> object(QByteArrayView line)
{
    const QJsonDocument doc = QJsonDocument::fromJson(line.toByteArray());
    return doc.isObject() ? std::optional(doc.object()) : std::nullopt;
}

// A stamp with or without fractional seconds, in UTC.
inline std::optional<QDateTime> isoDate(const QString& text)
{
    QDateTime date = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!date.isValid())
        date = QDateTime::fromString(text, Qt::ISODate);
    return date.isValid() ? std::optional(date.toUTC()) : std::nullopt;
}

} // namespace TranscriptLine
