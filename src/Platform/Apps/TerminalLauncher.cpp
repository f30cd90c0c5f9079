/*
 * Picks a terminal and builds the argument list that makes it run a script. command() does the
 * choosing and starts nothing; open() splits its result into program and arguments and launches
 * that.
 */
#include "Platform/Apps/TerminalLauncher.h"

#include <QProcess>
#include <QStandardPaths>

namespace TerminalLauncher {

namespace {

struct Known {
    const char* program;
    QStringList before; // the arguments that come before the script's path
};

// The order is the order of preference: the first one found wins. Each terminal has its own way to
// take a program, so kitty gives {kitty path, script} and wezterm {wezterm path, start, --,
// script}.
const QList<Known>& known()
{
    static const QList<Known> list{
        {"gnome-terminal", {QStringLiteral("--")}},
        {"konsole", {QStringLiteral("-e")}},
        {"xfce4-terminal", {QStringLiteral("-x")}},
        {"mate-terminal", {QStringLiteral("-x")}},
        {"tilix", {QStringLiteral("-e")}},
        {"alacritty", {QStringLiteral("-e")}},
        {"kitty", {}},
        {"wezterm", {QStringLiteral("start"), QStringLiteral("--")}},
        {"foot", {}},
        {"xterm", {QStringLiteral("-e")}},
    };
    return list;
}

} // namespace

QStringList command(const QString& script)
{
    const QString alternative = QStandardPaths::findExecutable(QStringLiteral("x-terminal-emulator"));
    if (!alternative.isEmpty())
        return {alternative, QStringLiteral("-e"), script};
    // $TERMINAL names a program, never a command line: it is looked up, not run by a shell.
    const QString named = qEnvironmentVariable("TERMINAL").trimmed();
    // A name that isn't found is no error; the search goes on with the known list.
    if (!named.isEmpty()) {
        const QString found = QStandardPaths::findExecutable(named);
        if (!found.isEmpty())
            return {found, QStringLiteral("-e"), script};
    }
    for (const Known& terminal : known()) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(terminal.program));
        if (!found.isEmpty())
            return QStringList{found} + terminal.before + QStringList{script};
    }
    return {};
}

bool open(const QString& script)
{
    QStringList line = command(script);
    if (line.isEmpty())
        return false;
    // The empty check above has to come first, as takeFirst() needs an element. A true result
    // below means the terminal started, not that the script succeeded.
    const QString program = line.takeFirst();
    return QProcess::startDetached(program, line);
}

} // namespace TerminalLauncher
