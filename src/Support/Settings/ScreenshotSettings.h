#pragma once

#include "Support/Setting.h"

// Screenshots and their editor.
namespace Settings {

HALVANE_SETTING(bool, screenshotsEnabled, false);
HALVANE_SETTING(QJsonObject, shotStyle); // absent: the editor's own style

} // namespace Settings
