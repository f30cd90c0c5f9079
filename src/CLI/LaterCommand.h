#pragma once

#include "CLI/BraskCLI.h"

namespace BraskCLI {

// later add "a note, idea or link #tag" [--title T] [--tag t] | later [list|ls] [words] [--tag t] [--json]
// Works on later.json through the Later store in this process; the app needn't run.
int later(const Args& args);

} // namespace BraskCLI
