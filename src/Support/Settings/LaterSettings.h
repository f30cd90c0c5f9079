#pragma once

#include "Support/Setting.h"

// Later.
namespace Settings {

HALVANE_SETTING(bool, laterCloseTabs, true);

} // namespace Settings
