#pragma once

#include "CLI/BraskCLI.h"

namespace BraskCLI {

// `_render-shot IN OUT-export OUT-window [--tilt]`: the sample edit of IN, exported and shown
// in the editor window.
int renderShot(const Args& args);

} // namespace BraskCLI
