#pragma once

#include "Support/Setting.h"

// Quick Tools.
namespace Settings {

HALVANE_SETTING(QStringList, pickedColors);

} // namespace Settings
