#pragma once

#include "CLI/BraskCLI.h"

namespace BraskCLI {

// `_render-tab focus|tools FILE.png [--q LINE]`: the Focus or Quick Tools tab with fresh stores.
int renderToolTab(const Args& args);

} // namespace BraskCLI
