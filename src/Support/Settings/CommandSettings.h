#pragma once

#include "Support/Setting.h"

// The command bar.
namespace Settings {

HALVANE_SETTING(QJsonObject, commandUsage);
HALVANE_READ_AT_USE(commandUsage); // as the command bar ranks what it finds, and as it counts a use

} // namespace Settings
