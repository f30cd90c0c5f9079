#pragma once

#include "Support/Setting.h"

// The notch: where it shows, how it opens, its measures and look, its tabs.
namespace Settings {

// "follow": the screen under the pointer; any other text: the built-in display only.
HALVANE_SETTING(QString, notchDisplay, u"follow");
HALVANE_SETTING(bool, hideInFullScreen, true);
HALVANE_SETTING(bool, openOnHover, true);
HALVANE_SETTING(double, hoverDelay, 0.15, 0, 5); // seconds
HALVANE_SETTING(bool, showMediaLive, true);
HALVANE_SETTING(double, notchScale, 1.0, 0.5, 2);
inline constexpr QStringView notchStyles[]{u"black", u"graphite", u"midnight", u"plum"};
HALVANE_SETTING(QString, notchStyle, u"black", notchStyles);
HALVANE_SETTING(QStringList, hiddenTabs);
HALVANE_SETTING(QStringList, tabOrder);

} // namespace Settings
