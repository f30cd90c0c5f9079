#pragma once

#include "Support/Setting.h"

// Script widgets and their builder.
namespace Settings {

HALVANE_SETTING(QStringList, dismissedLive);
HALVANE_SETTING(bool, seededExampleWidgets, false);
HALVANE_SETTING(QString, studioAgent); // absent: none chosen yet

} // namespace Settings
