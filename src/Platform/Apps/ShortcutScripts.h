#pragma once

#include <QString>
#include <QStringList>

// The user's scripts, standing in for the system's Shortcuts: the executable regular files of one
// folder (~/.halvane/shortcuts), run by plain file name only.
namespace ShortcutScripts {

// The names of the executable regular files in `folder`, hidden ones left out, sorted
// case-sensitively; no folder gives an empty list. Blocking; callable from any thread.
QStringList list(const QString& folder);

// Whether `name` is one plain file name (no "/", not "." or "..") of an executable regular file
// in `folder`.
bool runnable(const QString& folder, const QString& name);

// Starts the script detached, without arguments, in a process group of its own, its output
// going nowhere, and never waits for it. False when it isn't runnable or didn't start.
bool run(const QString& folder, const QString& name);

} // namespace ShortcutScripts
