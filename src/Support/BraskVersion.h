#pragma once

#include <QString>

// The version built into the binary (the HALVANE_VERSION cache setting); empty for a
// developer build.
namespace BraskVersion {

QString text();

} // namespace BraskVersion
