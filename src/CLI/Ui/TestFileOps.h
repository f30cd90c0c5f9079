#pragma once

#include "CLI/BraskCLI.h"

// `brask _test-fileops A B [more…] [--video V] [--render DIR]`: every file operation run on the
// named files, one line each, and with a render folder pictures of the file-action views.
namespace BraskCLI {

int testFileOps(const Args& args);

} // namespace BraskCLI
