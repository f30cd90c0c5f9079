#pragma once

#include "CLI/BraskCLI.h"

#include <QJsonObject>

// The commands that reach the running app through the event spool: `push` shows or clears a
// message beside the notch, `remind` asks the app to add a reminder and waits for its answer.
// Neither fails once the event is written: the app has the request then, and acts on it however
// late; a reminder not answered in time is reported as handed over, not yet confirmed (status 0).
namespace BraskCLI {

// Whether the notch application runs (the pid file names it; see Support/RunningApp.h).
bool notchRunning();

// Drops one event into the spool: written under a hidden temporary name, then renamed, so the
// app never reads half a file. False after the error has been reported.
bool writeEvent(const QJsonObject& event);

int push(const Args& args); // push --id ID --text T [--icon S] [--title T] [--status S] [--ttl 10m] | --clear
int remind(const Args& args); // remind "words…" [--list Name] [--dry-run]

} // namespace BraskCLI
