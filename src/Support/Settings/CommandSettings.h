#pragma once

#include "Support/Setting.h"

// The command bar.
namespace Settings {

HALVANE_SETTING(QJsonObject, commandUsage);

} // namespace Settings
