#pragma once

#include "Support/PaneSetting.h"

// The coding agents: their approvals and live limits.
namespace Settings {

HALVANE_PANE_SETTING(bool, approvalSound, true);
HALVANE_PANE_SETTING(bool, peekOnApproval, true);
HALVANE_SETTING(bool, answerFromNotch, true);
HALVANE_SETTING(bool, claudeLiveLimits, false);

} // namespace Settings
