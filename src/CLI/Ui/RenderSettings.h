#pragma once

#include "CLI/BraskCLI.h"

namespace BraskCLI {

// `brask _render-settings FILE.png [--page P]`: the settings window at 860 × 620 (twice as many
// pixels) with this user's widgets, on the page P when given (stored under `settingsPage` first,
// as the app's ways in do) or the stored page.
int renderSettings(const Args& args);

} // namespace BraskCLI
