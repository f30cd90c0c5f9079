#include "CLI/BraskCLI.h"

#include "CLI/SkillContent.h"
#include "Support/Paths.h"

#include <QRegularExpression>

namespace BraskCLI {

namespace {

// Printed line by line; the description columns are aligned with blanks on purpose.
constexpr char mainHelp[] = R"(brask: build widgets for the Halvane notch app

Widgets
  brask new <name> [--title T] [--icon SF.Symbol] [--refresh 1m] [--force]
  brask validate <name> [--json]          check manifest + output (fix every error)
  brask run <name> [--json]               run once; print output and parsed view
  brask preview <name> --png FILE          render it like the notch does (look at it!)
  brask list [--json]
  brask rm <name>                          move a widget to the Trash
  brask path                               widgets folder

Secrets (keyring, injected as env vars listed in "secrets")
  brask secret set <NAME>                  prompts for the value (run it in a terminal)
  brask secret check <NAME> | rm <NAME>

Beside the notch, from any script
  brask push --id ID --text "…" [--icon SF.Symbol] [--title T] [--status ok|warning|critical|running] [--ttl 10m]
  brask push --id ID --clear

Later (park links, notes and ideas in the notch)
  brask later add "text, idea or https://link #tag" [--title T] [--tag t]
  brask later list [query] [--tag t] [--json]

Reminders (your iCalendar reminder lists)
  brask remind "Review PR tomorrow 10am" [--list Name]

Agents
  brask skill path | show | install [--agent claude|codex|opencode|all] [--dir DIR] | uninstall

`brask help output` explains the output format. <name> can also be a path to a widget folder.)";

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
    const QStringList lines = QString::fromUtf8(mainHelp).split(QLatin1Char('\n'));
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
    // The help text is the source: a line at the margin heads a group, an indented "brask …" line
    // is a command, and its description follows after two or more blanks.
    static const QRegularExpression gap(QStringLiteral("\\s{2,}"));
    for (const QString& line : lines.mid(1)) {
        if (line.trimmed().isEmpty())
            continue;
        if (line.startsWith(QStringLiteral("  brask"))) {
            const QString body = line.trimmed();
            const auto split = gap.match(body);
            out << QStringLiteral(".TP") << QStringLiteral(".B ") + roff(split.hasMatch() ? body.left(split.capturedStart()) : body);
            if (split.hasMatch())
                out << roff(body.mid(split.capturedEnd()));
        } else if (line.startsWith(QLatin1Char('`'))) {
            out << QStringLiteral(".PP") << roff(QString(line).remove(QLatin1Char('`')));
        } else {
            out << QStringLiteral(".SS ") + roff(line);
        }
    }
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
        printLines(QString::fromUtf8(mainHelp));
}

} // namespace BraskCLI
