#pragma once

#include "Support/Setting.h"

// The settings window and the application itself.
namespace Settings {

HALVANE_SETTING(QString, settingsPage, u"general"); // a SettingsPage raw value
HALVANE_SETTING(QString, updateReminderForBuild); // absent: none announced
HALVANE_READ_AT_USE(updateReminderForBuild);

} // namespace Settings
