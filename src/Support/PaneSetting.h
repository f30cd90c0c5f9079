#pragma once

#include "Support/Setting.h"

namespace UserSettings {

// Whether the settings window shows the setting as it is stored (`HALVANE_PANE_SETTING`), through
// the generic `SettingValue` a pane binds, with no reader of its own.
bool shownAsStored(const AnySetting& setting);
bool markShownAsStored(const AnySetting& setting);

} // namespace UserSettings

// Declares a setting as `HALVANE_SETTING` does, one the settings window shows as it is stored (a
// switch, a count, a choice): a pane's control binds it through `SettingValues::of("name")`,
// which follows the file and writes through `set`, so the pane's model needs no property for it,
// and the check that every shown setting follows the file takes its row from this line.
#define HALVANE_PANE_SETTING(Type, name, ...)               \
    HALVANE_SETTING(Type, name __VA_OPT__(, ) __VA_ARGS__); \
    inline const bool name##ShownAsStored = UserSettings::markShownAsStored(&name)
