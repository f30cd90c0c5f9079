#pragma once

#include <QByteArray>

// The zsh script `~/.halvane/bin/brask-hook` that Claude Code, Codex and Cursor run for every
// hook event: it drops one event into the spool and, for a Claude Code permission request the
// notch may answer, waits for the answer and prints it.
namespace HookScript {

// The script text.
const QByteArray& contents();

// Writes the script when the installed copy differs, then makes it executable. Never fails to
// its caller: a failure is logged.
void install();

} // namespace HookScript
