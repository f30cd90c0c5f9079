#pragma once

#include "Support/Failure.h"

#include <QByteArray>
#include <QString>

// The OpenCode plug-in `halvane.js`: an ES module in OpenCode's plug-in folder that drops one
// spool event for each OpenCode event the notch cares about.
namespace OpenCodePlugin {

// The module text.
const QByteArray& source();

// OPENCODE_CONFIG_DIR, else XDG_CONFIG_HOME + "/opencode", else ~/.config/opencode.
QString configDir();

// configDir + "/plugins"; "/plugin" when only that folder exists.
QString pluginDir();

// pluginDir + "/halvane.js".
QString pluginFile();

// Creates the plug-in folder and writes the module; a failure is the file system's.
Result<void> install();

// Removes the module when it is there; no module is not an error.
Result<void> uninstall();

// Rewrites an installed module whose text differs; never creates it, never fails.
void refreshIfInstalled();

} // namespace OpenCodePlugin
