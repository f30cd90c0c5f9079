#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// The small text rules the agent monitor shares. Every count is of user-perceived characters
// (grapheme clusters), so a cut never splits an emoji or a letter from its accent.
namespace AgentText {

// The first `n` characters of `text` (all of it when shorter).
QString prefix(const QString& text, int n);

// `text` cut to `n` characters with "…" appended when it was longer.
QString cut(const QString& text, int n);

// Line feeds become spaces and white space is trimmed at both ends, then the text is cut to
// `n` characters. Nothing left counts as no text.
std::optional<QString> cleanCut(const QString& text, int n);

// The last component of a path ("main.cpp" of "/src/main.cpp"); trailing slashes are ignored.
QString lastPathComponent(QString path);

// A member of an event payload when it is a string; any other type counts as missing.
std::optional<QString> stringOf(const QJsonObject& object, const QString& key);

// The current user's home folder, computed once per process.
const QString& homePath();

} // namespace AgentText
