#pragma once

#include "Support/Setting.h"

// The shelf.
namespace Settings {

HALVANE_SETTING(QStringList, shelfFiles);

} // namespace Settings
