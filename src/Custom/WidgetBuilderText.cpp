// The Studio's words: the instructions it gives the agent and the timeline's wording of what
// the agent does.
#include "Custom/WidgetBuilder.h"
#include "Custom/WidgetManifest.h"
#include "Support/Fmt.h"
#include "Support/Paths.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Shared tail of newPrompt and editPrompt. The closing `WIDGET: <folder name>` line is a contract
// with code below: marker reads the folder name from it and cleaned strips it from the shown
// summary, so a change of that wording has to be made in all three places, and in refinePrompt
// too.
QString workingRules()
{
    return QStringLiteral("You are running in the background from Halvane's Widget Studio: nobody can answer questions, "
                          "so make sensible choices yourself and keep going until the widget validates. Read ")
        + Paths::skillFile()
        + QStringLiteral(" (the Halvane widget skill) first and follow its loop: `brask new` → write the script → "
                         "`brask validate` until it passes → `brask preview --png` and look at the image → fix. If it "
                         "needs an API token, declare it in \"secrets\" and don't ask for its value. Finish with a "
                         "one-sentence summary for the user, then a last line exactly `WIDGET: <folder name>`.");
}

// Gives the icon name and wording for a shell command. The table is searched first; a command that
// matches no row is shown by its own first non-blank line.
std::pair<QString, QString> describeCommand(const QString& raw)
{
    const QString command = WidgetBuilder::trimmedBlanks(raw);
    struct Row {
        QStringList needles;
        const char* icon;
        const char* text;
    };
    // Order decides: the first row with a needle anywhere in the command wins, whatever comes
    // first in the command itself. "chmod +x run && brask validate rain" is shown as "Checking the
    // widget", because that row stands above the chmod one. Put a more specific needle above a
    // broader one such as "http".
    static const QList<Row> rows{
        {{QStringLiteral("brask new")}, "plus.square.dashed", "Creating the widget"},
        {{QStringLiteral("brask validate")}, "checkmark.seal", "Checking the widget"},
        {{QStringLiteral("brask preview")}, "eye", "Previewing how it looks"},
        {{QStringLiteral("brask run")}, "play", "Running the widget"},
        {{QStringLiteral("brask secret")}, "key", "Checking for a saved key"},
        {{QStringLiteral("chmod")}, "lock.open", "Making the script runnable"},
        {{QStringLiteral("curl"), QStringLiteral("http")}, "network", "Trying the data source"},
    };
    for (const Row& row : rows) {
        for (const QString& needle : row.needles) {
            if (command.contains(needle))
                return {QString::fromLatin1(row.icon), QString::fromUtf8(row.text)};
        }
    }
    // trimmedBlanks keeps line breaks, so a command may still open with empty lines. "\nls -la"
    // has to read "Running ls -la", not "Running " with nothing after it.
    QString first;
    for (const QString& line : command.split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty()) {
            first = line;
            break;
        }
    }
    return {QStringLiteral("terminal"), QStringLiteral("Running ") + Fmt::prefix(first, 60)};
}

} // namespace

// The request goes in as typed, ahead of the widgets folder and the rules. The folder is spelled
// out so that the agent knows where to work.
QString WidgetBuilder::newPrompt(const QString& text)
{
    return QStringLiteral("Build a Halvane widget: ") + text + QStringLiteral("\n\nWidgets live in ") + Paths::widgets()
        + QStringLiteral(". ") + workingRules();
}

// `name` serves both as the widget's name in the sentence and as the last part of its folder path,
// so it has to be the folder name, not a display title.
QString WidgetBuilder::editPrompt(const QString& text, const QString& name)
{
    return QStringLiteral("Change my Halvane widget \"") + name + QStringLiteral("\" (folder ") + Paths::widgets()
        + QLatin1Char('/') + name + QStringLiteral("): ") + text
        + QStringLiteral("\n\nKeep what already works and change only what's needed. ") + workingRules();
}

// A follow-up in wording: it leaves out workingRules and repeats just the check and the closing
// marker line, which marker needs again. Without a name it reads "Now change the widget: ...".
QString WidgetBuilder::refinePrompt(const QString& text, const std::optional<QString>& name)
{
    QString prompt = QStringLiteral("Now change the widget");
    if (name)
        prompt += QStringLiteral(" \"") + *name + QLatin1Char('"');
    return prompt + QStringLiteral(": ") + text
        + QStringLiteral("\n\nValidate and preview again, then end with `WIDGET: <folder name>`.");
}

// `other` leaves the switch for the general word at the end. With no default label, a compiler can
// warn when a new AgentKind has no case.
QString WidgetBuilder::displayName(AgentKind kind)
{
    switch (kind) {
    case AgentKind::claude:
        return QStringLiteral("Claude Code");
    case AgentKind::codex:
        return QStringLiteral("Codex");
    case AgentKind::opencode:
        return QStringLiteral("OpenCode");
    case AgentKind::cursor:
        return QStringLiteral("Cursor");
    case AgentKind::other:
        break;
    }
    return QStringLiteral("Agent");
}

// Prepares the agent's text for display. Whole lines that start with "WIDGET:" go, as do the "**"
// marks of Markdown bold. Trimming comes last because removing a marker line leaves its line break
// behind: "**Done**\nWIDGET: rain" ends as "Done".
QString WidgetBuilder::cleaned(const QString& text)
{
    static const QRegularExpression widgetLines(QStringLiteral("^WIDGET:.*$"), QRegularExpression::MultilineOption);
    QString result = text;
    result.remove(widgetLines);
    result.remove(QStringLiteral("**"));
    return result.trimmed();
}

// Finds the folder name the agent reported, searching from the newest log entry back so that a
// later marker replaces an earlier one. The newest match is final: if its name is refused, the
// result is empty and older entries are not tried.
std::optional<QString> WidgetBuilder::marker(const QStringList& log)
{
    // Not anchored, so a marker inside backticks counts too: "`WIDGET: rain`" gives "rain", the
    // capture ending at the backtick. The placeholder `WIDGET: <folder name>` from the prompts
    // doesn't match, since "<" is outside the allowed characters.
    static const QRegularExpression pattern(QStringLiteral("WIDGET:\\s*([A-Za-z0-9._-]+)"));
    for (auto it = log.crbegin(); it != log.crend(); ++it) {
        const QRegularExpressionMatch match = pattern.match(*it);
        if (!match.hasMatch())
            continue;
        const QString name = match.captured(1);
        // "." and ".." match the pattern but name no folder of their own.
        if (!WidgetPaths::isPlainName(name))
            return std::nullopt;
        return name;
    }
    return std::nullopt;
}

// Unlike QString::trimmed, this strips spaces and tabs but keeps line breaks. For " ls\t" start
// stops at 1 and end at 3, giving "ls". In a text of blanks alone start reaches end, the second
// loop doesn't run and the result is empty.
QString WidgetBuilder::trimmedBlanks(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (start < end && blank(text.at(start)))
        ++start;
    while (end > start && blank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

bool WidgetBuilder::isSafeSessionId(const QString& id)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9._-]+$"));
    return pattern.match(id).hasMatch();
}

// Picks icon and wording by the tool's exact, case-sensitive name. A missing or non-string
// "file_path", or one ending in "/", leaves no file name, and the text then says "a file".
std::pair<QString, QString> WidgetBuilder::describe(const QString& tool, const QJsonObject& input)
{
    const QJsonValue path = input.value(QStringLiteral("file_path"));
    const QString file = path.isString() ? QFileInfo(path.toString()).fileName() : QString();
    const QString fileOrDefault = file.isEmpty() ? QStringLiteral("a file") : file;

    if (tool == QLatin1String("Read")) {
        if (file == QLatin1String("SKILL.md"))
            return {QStringLiteral("book"), QStringLiteral("Reading the Halvane widget guide")};
        return {QStringLiteral("doc.text.magnifyingglass"), QStringLiteral("Reading ") + fileOrDefault};
    }
    if (tool == QLatin1String("Write"))
        return {QStringLiteral("square.and.pencil"), QStringLiteral("Writing ") + fileOrDefault};
    if (tool == QLatin1String("Edit") || tool == QLatin1String("MultiEdit"))
        return {QStringLiteral("pencil"), QStringLiteral("Editing ") + fileOrDefault};
    if (tool == QLatin1String("Glob") || tool == QLatin1String("Grep"))
        return {QStringLiteral("magnifyingglass"), QStringLiteral("Looking around the widget folder")};
    if (tool == QLatin1String("WebFetch") || tool == QLatin1String("WebSearch"))
        return {QStringLiteral("globe"), QStringLiteral("Checking the web")};
    if (tool == QLatin1String("TodoWrite"))
        return {QStringLiteral("checklist"), QStringLiteral("Planning the steps")};
    // toString gives an empty string when "command" is missing or not a string, so the line then
    // reads just "Running ".
    if (tool == QLatin1String("Bash"))
        return describeCommand(input.value(QStringLiteral("command")).toString());
    // A tool not listed above is shown under its own name, so new tools still appear in the
    // timeline.
    return {QStringLiteral("sparkles"), tool};
}
