#pragma once

#include "CLI/BraskCLI.h"

// Developer renders of views with sample or local data, written as PNGs at scale 2; each runs
// inside the UI module and takes nothing from a running application.
namespace BraskCLI {

// `brask _render-later FILE.png`: the Later tab over the user's own list, 672 × 242.
int renderLater(const Args& args);

// `brask _render-alert FILE.png`: the closed notch showing three sample banners, at the notch
// window's width × 140, over a purple-to-orange gradient.
int renderAlert(const Args& args);

} // namespace BraskCLI
