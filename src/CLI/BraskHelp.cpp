#include "CLI/BraskCLI.h"
#include "CLI/BraskCommands.h"

#include "Support/SkillContent.h"
#include "Support/Paths.h"

#include <algorithm>

namespace BraskCLI {

namespace {

constexpr char Title[] = "brask: build widgets for the Halvane notch app";
constexpr char Footer[] = "`brask help output` explains the output format. <name> can also be a path to a widget folder.";
constexpr char Indent[] = "  brask ";
// The description column starts this many blanks past the widest usage that has a description.
constexpr qsizetype DescriptionGap = 10;

// A group of the main help: its heading and the lines of its rows.
struct Group {
    QString heading;
    QList<HelpLine> lines;
};

// The rows of the dispatch table that have help lines, gathered under their groups in the
// table's order.
QList<Group> helpGroups()
{
    QList<Group> groups;
    for (const Command& command : commands()) {
        if (command.help.isEmpty())
            continue;
        if (groups.isEmpty() || groups.last().heading != command.group)
            groups.append({command.group, {}});
        groups.last().lines += command.help;
    }
    return groups;
}

QString mainHelp()
{
    const QList<Group> groups = helpGroups();
    qsizetype widest = 0;
    for (const Group& group : groups) {
        for (const HelpLine& line : group.lines) {
            if (!line.description.isEmpty())
                widest = std::max(widest, QLatin1String(Indent).size() + line.usage.size());
        }
    }
    QStringList out{QString::fromUtf8(Title)};
    for (const Group& group : groups) {
        out << QString() << group.heading;
        for (const HelpLine& line : group.lines) {
            const QString usage = QLatin1String(Indent) + line.usage;
            out << (line.description.isEmpty() ? usage : usage.leftJustified(widest + DescriptionGap + line.nudge) + line.description);
        }
    }
    out << QString() << QString::fromUtf8(Footer);
    return out.join(QLatin1Char('\n'));
}

constexpr char outputHelp[] = R"(What a widget script prints becomes the UI:
  one line                → big stat
  `key: value` lines      → grid of stats
  {"type":"stat","value":"4","label":"open PRs","status":"warning"}
  {"type":"progress","label":"Disk","value":62,"max":100,"status":"ok"}
  {"type":"stats","items":[{"label":"CPU","value":"31%"}]}
  {"type":"list","items":[{"title":"…","subtitle":"…","trailing":"2h","status":"critical","url":"https://…"}]}
  {"type":"text","text":"…"}
  {"type":"chart","values":[72,75,81,86],"labels":["13:45","14:00","14:15","14:30"],"unit":"%","style":"line|area|bar","label":"Last 2h","value":"86%","min":0,"max":100}
  {"type":"stack","items":[<up to 4 views>],"direction":"vertical|horizontal"}
status: ok | warning | critical | running | neutral
Beside the notch: add "liveActivity": {"left":"<sf-symbol>","right":"short text","status":"critical"}
Actions: top-level "actions":[{"id":"x","title":"X","icon":"bolt","confirm":"Sure?","style":"destructive"}],
  or on list rows (rows also need "id"). A click re-runs the script with BRASK_ACTION / BRASK_ITEM;
  print {"toast":"Done"} for that run. Test: brask run <name> --action x --item <id>
Full guide: )";

// Text for a roff line: backslashes escaped, the characters groff has no glyph for in every
// font spelled in ASCII, hyphens kept as hyphen-minus (the names are typed as shown) and double
// quotes as glyphs, so a macro's argument keeps them.
QString roff(QString text)
{
    text.replace(QLatin1Char('\\'), QStringLiteral("\\e"));
    text.replace(QStringLiteral("…"), QStringLiteral("..."));
    text.replace(QStringLiteral("→"), QStringLiteral("->"));
    text.replace(QLatin1Char('-'), QStringLiteral("\\-"));
    text.replace(QLatin1Char('"'), QStringLiteral("\\(dq"));
    if (text.startsWith(QLatin1Char('.')) || text.startsWith(QLatin1Char('\'')))
        text.prepend(QStringLiteral("\\&"));
    return text;
}

void printLines(const QString& text)
{
    for (const QString& line : text.split(QLatin1Char('\n')))
        print(line);
}

} // namespace

QString manPage(const QString& version)
{
    QStringList out;
    out << QStringLiteral(".TH BRASK 1 \"\" \"Halvane %1\" \"User Commands\"").arg(version);
    out << QStringLiteral(".SH NAME") << QStringLiteral("brask \\- build widgets for the Halvane notch app");
    out << QStringLiteral(".SH SYNOPSIS") << QStringLiteral(".B brask")
        << QStringLiteral("\\fIcommand\\fR [\\fIarguments\\fR]");
    out << QStringLiteral(".SH DESCRIPTION")
        << QStringLiteral("brask builds, checks and runs the script widgets of the Halvane notch app, pushes "
                          "messages beside the notch, parks notes in Later, adds reminders, keeps widget "
                          "secrets in the keyring and installs the skill document for coding agents. "
                          "With no command it prints this list.");
    // The same rows as the main help: a group is a subsection, each line a tagged paragraph.
    for (const Group& group : helpGroups()) {
        out << QStringLiteral(".SS ") + roff(group.heading);
        for (const HelpLine& line : group.lines) {
            out << QStringLiteral(".TP") << QStringLiteral(".B ") + roff(QStringLiteral("brask ") + line.usage);
            if (!line.description.isEmpty())
                out << roff(line.description);
        }
    }
    out << QStringLiteral(".PP") << roff(QString::fromUtf8(Footer).remove(QLatin1Char('`')));
    out << QStringLiteral(".SH WIDGET OUTPUT") << QStringLiteral(".nf");
    for (const QString& line : QString::fromUtf8(outputHelp).split(QLatin1Char('\n'))) {
        if (!line.startsWith(QStringLiteral("Full guide")))
            out << roff(line);
    }
    out << QStringLiteral(".fi");
    out << QStringLiteral(".SH FILES") << QStringLiteral(".TP") << QStringLiteral(".I ~/.halvane/widgets")
        << QStringLiteral("the widget folders") << QStringLiteral(".TP") << QStringLiteral(".I ~/.halvane/skill/SKILL.md")
        << QStringLiteral("the guide for coding agents that build widgets");
    out << QStringLiteral(".SH SEE ALSO") << QStringLiteral(".BR halvane (1)");
    return out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

void help(const std::optional<QString>& topic)
{
    if (topic == QLatin1String("output")) {
        // It points to the guide, so the guide is there to read, even before the app first ran.
        Paths::writeSkill(SkillContent::markdown());
        printLines(QString::fromUtf8(outputHelp) + Paths::skillFile());
    } else
        printLines(mainHelp());
}

} // namespace BraskCLI
