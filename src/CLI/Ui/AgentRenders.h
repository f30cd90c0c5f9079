#pragma once

#include "CLI/BraskCLI.h"

// `brask _render-approval FILE.png` and `brask _render-logos FILE.png`: sample agent rows drawn
// as the Agents tab draws them.
namespace BraskCLI {

int renderApproval(const Args& args);
int renderLogos(const Args& args);

} // namespace BraskCLI
