/*
 * Declares the focus settings: a stored mode or sound outside its array reads as the default, as
 * does a volume outside 0 to 1, so 1.5 gives 0.4.
 */
#pragma once

#include "Support/Setting.h"

// Focus.
namespace Settings {

inline constexpr QStringView focusModes[]{u"timer", u"stopwatch"};
HALVANE_SETTING(QString, focusMode, u"timer", focusModes);
inline constexpr QStringView focusSounds[]{u"Off", u"White noise", u"Pink noise", u"Brown noise"};
HALVANE_SETTING(QString, focusSound, u"Off", focusSounds);
HALVANE_SETTING(double, focusVolume, 0.4, 0, 1);
HALVANE_SETTING(QString, focusStartShortcut);
HALVANE_SETTING(QString, focusEndShortcut);

} // namespace Settings
