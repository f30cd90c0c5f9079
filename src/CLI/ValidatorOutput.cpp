/*
 * Judges what a widget's script printed: it returns a description of the kind of view the text
 * makes, together with the issues found. output() measures the whole text, then lets the first
 * character after trimming choose the path. A brace or bracket means JSON, which is parsed and
 * passed to jsonView. Other text goes to plainText, which tells a single stat line, a grid of key:
 * value lines and plain text apart. The size warning, if raised, is carried along each of these
 * paths.
 */
#include "CLI/WidgetValidator.h"

#include "Support/Graphemes.h"

#include <QJsonDocument>
#include <QRegularExpression>

namespace Validator {

namespace {

const QString Output = QStringLiteral("output");

// Only the first colon divides the line, so "Next run: 14:05" has the key "Next run". The key must
// have 1 to 40 characters: ": 31" fails, while "CPU:" passes, as the value isn't looked at.
bool isKeyValueLine(const QString& line)
{
    const qsizetype colon = line.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return false;
    const qsizetype length = Graphemes::count(line.left(colon).trimmed());
    return length >= 1 && length <= 40;
}

OutputCheck plainText(const QString& trimmed, QList<Issue> issues)
{
    // A CR LF pair matches twice and leaves an empty piece between, which the loop below drops
    // along with blank lines.
    static const QRegularExpression lineBreaks(QStringLiteral("[\\n\\x{0B}\\x{0C}\\r\\x{85}\\x{2028}\\x{2029}]"));
    QStringList lines;
    for (const QString& piece : trimmed.split(lineBreaks)) {
        const QString line = piece.trimmed();
        if (!line.isEmpty())
            lines << line;
    }
    // The caller passes trimmed text that isn't empty, so there is at least one line here, and the
    // all_of below never sees an empty list.
    if (lines.size() == 1) {
        const qsizetype length = Graphemes::count(lines.first());
        if (length > 32)
            issues << Issue::warning(Output,
                                     QStringLiteral("A %1-character single line renders as a big stat and will shrink.").arg(length),
                                     QStringLiteral("Print a short value, or JSON {\"type\":\"stat\",\"value\":\"…\",\"label\":\"…\"}."));
        return {QStringLiteral("stat (one line)"), issues};
    }
    if (std::all_of(lines.cbegin(), lines.cend(), isKeyValueLine)) {
        if (lines.size() >= 13)
            issues << Issue::warning(Output, QStringLiteral("%1 stat tiles won't all fit.").arg(lines.size()),
                                     QStringLiteral("Show ≤ 8, or use a list view."));
        return {QStringLiteral("stats grid (key: value lines)"), issues};
    }
    issues << Issue::warning(Output, QStringLiteral("Multi-line text that isn't all `key: value` renders as plain monospaced text."),
                             QStringLiteral("If you meant a grid, make every line `Label: value`; for rows use a JSON list."));
    return {QStringLiteral("text"), issues};
}

} // namespace

OutputCheck output(const QString& output)
{
    const QString trimmed = output.trimmed();
    if (trimmed.isEmpty())
        return {QStringLiteral("empty"),
                {Issue::error(Output, QStringLiteral("The script printed nothing."),
                              QStringLiteral("Print one line, `key: value` lines, or a JSON view to stdout."))}};
    QList<Issue> issues;
    // Measured in UTF-8 bytes before trimming, so surrounding blank space counts. 20500 bytes are
    // reported as "20 KB".
    const qsizetype bytes = output.toUtf8().size();
    if (bytes > 20000)
        issues << Issue::warning(Output, QStringLiteral("%1 KB is a lot for the notch.").arg(bytes / 1000),
                                 QStringLiteral("Print only what's shown: ≤ 20 list rows, short strings."));
    if (!trimmed.startsWith(QLatin1Char('{')) && !trimmed.startsWith(QLatin1Char('[')))
        return plainText(trimmed, issues);

    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(trimmed.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        issues << Issue::error(Output, QStringLiteral("Looks like JSON but doesn't parse: %1.").arg(jsonError(error)),
                               QStringLiteral("Build JSON with `jq -n` or python3's json.dumps instead of string concatenation."));
        return {QStringLiteral("invalid JSON"), issues};
    }
    if (!document.isObject()) {
        issues << Issue::error(Output, QStringLiteral("Top level must be a JSON object with a \"type\"."),
                               QStringLiteral("Wrap arrays: {\"type\":\"list\",\"items\":[…]}."));
        return {QStringLiteral("invalid JSON"), issues};
    }
    const QJsonObject object = document.object();
    // Passing Output with depth 0 marks this as the top-level view, so jsonView leaves the places
    // in its issues as they are.
    issues << jsonView(object, Output, 0);
    const QJsonValue type = object.value(QStringLiteral("type"));
    return {type.isString() ? type.toString() + QStringLiteral(" view") : QStringLiteral("JSON"), issues};
}

} // namespace Validator
