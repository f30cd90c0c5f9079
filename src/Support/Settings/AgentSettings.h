#pragma once

#include "Support/Setting.h"

// The coding agents: their approvals and live limits.
namespace Settings {

HALVANE_SETTING(bool, approvalSound, true);
HALVANE_SETTING(bool, peekOnApproval, true);
HALVANE_SETTING(bool, answerFromNotch, true);
HALVANE_SETTING(bool, claudeLiveLimits, false);

} // namespace Settings
