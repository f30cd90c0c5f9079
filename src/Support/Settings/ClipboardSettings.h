#pragma once

#include "Support/Setting.h"

// The clipboard and pasting.
namespace Settings {

HALVANE_SETTING(bool, clipCycleEnabled, true);
// The desktop portal's token for the remote-desktop keyboard a paste was last allowed to type on,
// handed back so that the desktop needn't ask again. Absent: none given yet.
HALVANE_SETTING(QString, remoteDesktopToken);
HALVANE_READ_AT_USE(remoteDesktopToken); // as the keyboard is asked for

} // namespace Settings
