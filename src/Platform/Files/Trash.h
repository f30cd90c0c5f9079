#pragma once

#include "Support/Failure.h"

#include <QString>

// The user's Trash, as the desktop's file managers keep it (the freedesktop trash).
namespace Trash {

// Moves a file or folder to the Trash through GIO: the home trash for files on the home
// folder's file system (made, with its parent folders, where a new account has none yet), the
// mount's own trash folder for files elsewhere. Files and `gio trash` list and restore it. On
// a failure nothing moves and the message says why.
Result<void> move(const QString& path);

} // namespace Trash
