#pragma once

#include "Support/PaneSetting.h"

// Later.
namespace Settings {

HALVANE_PANE_SETTING(bool, laterCloseTabs, true);

} // namespace Settings
