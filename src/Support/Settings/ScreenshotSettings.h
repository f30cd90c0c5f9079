#pragma once

#include "Support/Setting.h"

// Screenshots and their editor.
namespace Settings {

HALVANE_SETTING(bool, screenshotsEnabled, false);
HALVANE_SETTING(QJsonObject, shotStyle); // absent: the editor's own style
// As the editor's document is made; from then on the document holds the style and writes it back
// on every change.
HALVANE_READ_AT_USE(shotStyle);

} // namespace Settings
