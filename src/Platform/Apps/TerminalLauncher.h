#pragma once

#include <QString>
#include <QStringList>

// Opens a script in a terminal window: `x-terminal-emulator -e`, else the terminal named by
// $TERMINAL, else the first installed terminal that we know how to hand a program to. No shell
// sits between us and the terminal; the script's path is one argument.
namespace TerminalLauncher {

// The program and arguments that would open `script`; empty when no terminal is installed.
QStringList command(const QString& script);

// Starts the terminal detached; false when there is none or it can't be started.
bool open(const QString& script);

} // namespace TerminalLauncher
