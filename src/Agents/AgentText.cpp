/*
 * Shortens text by whole graphemes and picks small values out of paths and JSON objects. The three
 * cutting functions share one search for the cut, whose -1 means the text is handed back whole,
 * without an ellipsis.
 */
#include "Agents/AgentText.h"

#include "Support/Paths.h"

#include <QTextBoundaryFinder>

namespace AgentText {

namespace {

// The position just after the first `n` graphemes, or -1 when the text has no more than `n`.
qsizetype cutPosition(const QString& text, int n)
{
    if (text.size() <= n)
        return -1; // n code units can't hold more than n graphemes
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (int i = 0; i < n; ++i)
        if (finder.toNextBoundary() < 0)
            return -1;
    // The text may end exactly here: an "e" with a combining accent is 2 code units but 1
    // grapheme, so for n = 1 the position is 2, the size is 2 and nothing is cut.
    const qsizetype position = finder.position();
    return position < text.size() ? position : -1;
}

} // namespace

QString prefix(const QString& text, int n)
{
    const qsizetype at = cutPosition(text, n);
    return at < 0 ? text : text.left(at);
}

QString cut(const QString& text, int n)
{
    const qsizetype at = cutPosition(text, n);
    return at < 0 ? text : text.left(at) + QStringLiteral("…");
}

std::optional<QString> cleanCut(const QString& text, int n)
{
    QString cleaned = text;
    cleaned.replace(QLatin1Char('\n'), QLatin1Char(' '));
    cleaned = cleaned.trimmed();
    if (cleaned.isEmpty())
        return std::nullopt;
    return cut(cleaned, n);
}

QString lastPathComponent(QString path)
{
    // Stopping at one character keeps the root: "//" becomes "/", while "/a/b//" becomes "/a/b"
    // and gives "b".
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    if (path == QLatin1String("/"))
        return path;
    return path.section(QLatin1Char('/'), -1);
}

std::optional<QString> stringOf(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

const QString& homePath() { return Paths::home(); }

} // namespace AgentText
