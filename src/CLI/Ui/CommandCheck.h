#pragma once

#include "CLI/BraskCLI.h"

// `brask _test-command [QUERY…]`: the command bar's first four entries for each query, ranked
// over the stores of an application that is built but never launched.
namespace BraskCLI {

int testCommand(const Args& args);

} // namespace BraskCLI
