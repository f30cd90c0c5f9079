#pragma once

#include "Support/Setting.h"

// Script widgets and their builder.
namespace Settings {

HALVANE_SETTING(QStringList, dismissedLive);
HALVANE_SETTING(bool, seededExampleWidgets, false);
HALVANE_READ_AT_USE(seededExampleWidgets); // as the widget store starts
HALVANE_SETTING(QString, studioAgent); // absent: none chosen yet
HALVANE_READ_AT_USE(studioAgent); // as the studio picks an agent from those it found

} // namespace Settings
