/*
 * Turns an agent's request to use a tool into something a person can read. detailFor() looks at
 * the tool's input and gives a command, a diff or a plain text; diff lines pass through capped(),
 * which counts what it cuts off. label() words a suggested permission change, and returns nothing
 * when it has no fitting words for it. The functions keep no state, and JSON fields that are
 * missing or of the wrong type are treated as absent or empty.
 */
#include "Agents/PendingPermission.h"

#include "Agents/AgentText.h"
#include "Support/Fmt.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

namespace {

QList<PendingPermission::DiffLine> signedLines(QChar sign, const QString& text)
{
    // split() keeps empty parts: an empty text gives one signed empty line, and a text ending in a
    // line feed gives an empty last one.
    QList<PendingPermission::DiffLine> lines;
    for (const QString& line : text.split(QLatin1Char('\n')))
        lines.append({sign, line});
    return lines;
}

// At most `maxLines` lines (all of them when it is negative) and the count of the others.
PendingPermission::Diff capped(const QString& file, QList<PendingPermission::DiffLine> lines, int maxLines)
{
    // With 12 lines and a limit of 10, ten stay and the count is 2.
    const int more = maxLines < 0 ? 0 : std::max<int>(0, int(lines.size()) - maxLines);
    if (more > 0)
        lines.resize(maxLines);
    return {file, lines, more};
}

QString textOf(const QJsonObject& object, const QString& key)
{
    return object.value(key).toString(); // empty when missing or not a string
}

std::optional<QString> optionalString(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    // Keeps a missing key apart from an empty string, which textOf() can't do.
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

QString scopeOf(const QJsonValue& destination)
{
    const QString where = destination.toString();
    if (where == QLatin1String("session"))
        return QStringLiteral("for this session");
    if (where == QLatin1String("localSettings") || where == QLatin1String("projectSettings"))
        return QStringLiteral("in this project");
    if (where == QLatin1String("userSettings"))
        return QStringLiteral("everywhere");
    // An unknown or missing destination adds no words; label() trims the blank left over.
    return {};
}

// A mode's name for people: "acceptEdits" reads "Accept edits".
QString modeName(const QString& mode)
{
    QString words;
    for (const QChar c : mode) {
        // The test for earlier words keeps a leading capital from putting a blank in front. In
        // "acceptEdits" the E adds a blank and is then lowered.
        if (c.isUpper() && !words.isEmpty())
            words += u' ';
        words += words.isEmpty() ? c.toUpper() : c.toLower();
    }
    return words;
}

} // namespace

QString PendingPermission::shortened(const QString& path, const QString& cwd)
{
    if (path.isEmpty())
        return path;
    // The slash keeps `/w/p` from matching `/w/pq/a.cpp`. `/w/p/src/a.cpp` loses the folder and
    // its slash and becomes `src/a.cpp`.
    if (!cwd.isEmpty() && path.startsWith(cwd + QLatin1Char('/')))
        return path.mid(cwd.size() + 1);
    return Fmt::tildeHome(path);
}

PendingPermission::Detail PendingPermission::detailFor(const QString& tool, const QJsonObject& input,
                                                       const QString& cwd, int maxLines)
{
    // Comes before the tool's name is looked at, so any tool with a string under this key is shown
    // as a command, uncut by maxLines.
    if (const auto command = optionalString(input, QStringLiteral("command")))
        return Command{*command};

    // The notebook path is used only when `file_path` is missing or not a string; an empty one
    // still wins.
    QString path = optionalString(input, QStringLiteral("file_path"))
                       .value_or(textOf(input, QStringLiteral("notebook_path")));
    path = shortened(path, cwd);

    if (tool == QLatin1String("Edit"))
        return diff(path, textOf(input, QStringLiteral("old_string")),
                    textOf(input, QStringLiteral("new_string")), maxLines);
    // Each edit shows its whole old text and then its whole new text, without diff()'s removal of
    // common lines. The limit applies to all edits together.
    if (tool == QLatin1String("MultiEdit")) {
        QList<DiffLine> lines;
        for (const QJsonValue& edit : input.value(QStringLiteral("edits")).toArray()) {
            if (!edit.isObject())
                continue;
            const QJsonObject e = edit.toObject();
            lines += signedLines(QLatin1Char('-'), textOf(e, QStringLiteral("old_string")));
            lines += signedLines(QLatin1Char('+'), textOf(e, QStringLiteral("new_string")));
        }
        return capped(path, lines, maxLines);
    }
    if (tool == QLatin1String("Write"))
        return capped(path + QStringLiteral(" (new file)"),
                      signedLines(QLatin1Char('+'), textOf(input, QStringLiteral("content"))), maxLines);

    // The order decides when several are present, and all three win over the path: a search with a
    // pattern and a file shows the pattern.
    for (const char* key : {"url", "query", "pattern"})
        if (const auto text = optionalString(input, QLatin1String(key)))
            return Text{*text};
    if (!path.isEmpty())
        return Text{path};
    // QJsonDocument writes compact JSON with sorted keys and unescaped slashes.
    const QString json = QString::fromUtf8(QJsonDocument(input).toJson(QJsonDocument::Compact));
    // Here maxLines only decides between the full text and a cut one; the length of the cut
    // doesn't depend on it.
    return Text{maxLines < 0 ? json : AgentText::prefix(json, 300)};
}

PendingPermission::Detail PendingPermission::diff(const QString& file, const QString& removed,
                                                  const QString& added, int maxLines)
{
    QStringList before = removed.split(QLatin1Char('\n'));
    QStringList after = added.split(QLatin1Char('\n'));
    QStringList prefix, suffix;
    // Common lines are taken off the front first and then off the back, so none is counted twice.
    // Old `a b c` and new `a x c`, one letter a line, leave `b` and `x` with context `a` and `c`.
    while (!before.isEmpty() && !after.isEmpty() && before.first() == after.first()) {
        prefix.append(before.takeFirst());
        after.removeFirst();
    }
    while (!before.isEmpty() && !after.isEmpty() && before.last() == after.last()) {
        suffix.prepend(before.takeLast());
        after.removeLast();
    }
    QList<DiffLine> lines;
    // Only the nearest common line on each side is shown. Equal texts go wholly into the prefix,
    // so their last line is all that remains.
    if (!prefix.isEmpty())
        lines.append({QLatin1Char(' '), prefix.last()});
    for (const QString& line : before)
        lines.append({QLatin1Char('-'), line});
    for (const QString& line : after)
        lines.append({QLatin1Char('+'), line});
    if (!suffix.isEmpty())
        lines.append({QLatin1Char(' '), suffix.first()});
    return capped(file, lines, maxLines);
}

std::optional<QString> PendingPermission::label(const QJsonObject& suggestion)
{
    const QJsonValue type = suggestion.value(QStringLiteral("type"));
    if (type == QLatin1String("addDirectories")) {
        // Claude Code offers to let the tool work in the folder it asked for from now on.
        QStringList folders;
        for (const QJsonValue& entry : suggestion.value(QStringLiteral("directories")).toArray())
            if (entry.isString() && !entry.toString().isEmpty())
                folders.append(entry.toString());
        if (folders.isEmpty())
            return std::nullopt;
        QString text = QStringLiteral("Always allow in ") + folders.first();
        // The number counts the folders not named: three give the first and "+2".
        if (folders.size() >= 2)
            text += QStringLiteral(" +") + QString::number(folders.size() - 1);
        return text;
    }
    if (type == QLatin1String("setMode")) {
        const auto mode = optionalString(suggestion, QStringLiteral("mode"));
        if (!mode || mode->trimmed().isEmpty())
            return std::nullopt;
        return modeName(mode->trimmed());
    }
    if (type != QLatin1String("addRules"))
        return std::nullopt;
    const QJsonValue behavior = suggestion.value(QStringLiteral("behavior"));
    // A rule that denies or asks can't be worded as "Always allow". A missing behavior is let
    // through.
    if (behavior.isString() && behavior.toString() != QLatin1String("allow"))
        return std::nullopt;
    const QJsonArray rules = suggestion.value(QStringLiteral("rules")).toArray();
    if (rules.isEmpty())
        return std::nullopt;
    // Only the first rule is named, but the others are counted in the label, so one malformed
    // entry rules out the suggestion.
    for (const QJsonValue& rule : rules)
        if (!rule.isObject())
            return std::nullopt;
    const QJsonObject first = rules.first().toObject();
    const auto toolName = optionalString(first, QStringLiteral("toolName"));
    if (!toolName)
        return std::nullopt;

    QString name = *toolName;
    // Tool `Bash` with content `npm test` reads "Bash(npm test)"; with a second rule and the
    // destination "session" the label is "Always allow Bash(npm test) +1 for this session".
    if (const auto content = optionalString(first, QStringLiteral("ruleContent")))
        name += QLatin1Char('(') + *content + QLatin1Char(')');
    QString text = QStringLiteral("Always allow ") + name;
    if (rules.size() >= 2)
        text += QStringLiteral(" +") + QString::number(rules.size() - 1);
    text += QLatin1Char(' ') + scopeOf(suggestion.value(QStringLiteral("destination")));
    return text.trimmed();
}
