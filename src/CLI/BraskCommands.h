#pragma once

#include "CLI/BraskCLI.h"

#include <QList>
#include <QStringList>

// The dispatch table of `brask`, in the order the first word is matched; the main help and the
// manual page are made from its rows.
namespace BraskCLI {

using Handler = int (*)(const Args&);

// What a command needs around it. Rendering commands run inside the UI module, so the plain
// tool never maps the graphics libraries: their handler lives in UiCommands.cpp.
enum class Needs {
    Nothing, // no Qt application object (help, version, path)
    CoreApp, // a QCoreApplication, made by the dispatcher: event loop, processes, timers
    Rendering // an off-screen QGuiApplication inside the UI module, made by BraskCLI::mainUi
};
// Handlers never create an application object of their own. The executable links only what the
// plain handlers reference, and must stay free of Qt Gui and Qt Quick (a test checks it).

// A line of the main help: what is typed after "brask", and what it does when the line says.
struct HelpLine {
    QString usage;
    QString description = {};
    // The descriptions share one column, worked out from the widest usage that has one; this moves
    // the line's description by as many blanks (validate's and run's stand one to the left, as the
    // help has always printed them).
    int nudge = 0;
};

struct Command {
    QStringList words; // the command word and its aliases
    Handler run = nullptr; // nullptr: not available yet (or, for Rendering, see UiCommands)
    Needs needs = Needs::CoreApp;
    // The main help shows the rows that have lines, in the table's order, under their group's
    // heading; consecutive rows of one group share it. A row without lines is left out of the help.
    QString group = {};
    QList<HelpLine> help = {};
};

const QList<Command>& commands();
const Command* findCommand(const QString& word);

// Reports that a command of the table has no handler in this build; returns status 1.
int notAvailable(const QString& word);
// Settings a command changes but can't save are told once, with why. Each copy of the settings
// (the rendering module has its own) is hooked up by its own entry.
void tellSettingsFailures();

// The handlers of the rendering commands; only linked into the UI module.
Handler renderingHandler(const QString& word);

} // namespace BraskCLI
