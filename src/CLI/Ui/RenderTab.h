#pragma once

#include "CLI/BraskCLI.h"

// `brask _render-tab TAB FILE.png [--q TEXT]`: one tab of the open notch as the panel draws it,
// with fresh stores of this process, written as a PNG. Runs inside the UI module.
namespace BraskCLI {

int renderTab(const Args& args);

} // namespace BraskCLI
