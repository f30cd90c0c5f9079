#pragma once

#include "CLI/BraskCLI.h"

namespace BraskCLI {

// `brask _render-onboarding DIR`: the six welcome-window steps, settled, as onb0.png … onb5.png.
// The folder isn't created; a page that can't be written reports why and the rest go on.
int renderOnboarding(const Args& args);

} // namespace BraskCLI
