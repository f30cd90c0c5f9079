#pragma once

// Every user setting of the application, declared by area (src/Support/Settings), in the order of
// those the user sees first. A key marked "absent" has no default of its own: readers ask
// `Defaults::isSet` where absence means something. Code that reads a setting includes only its
// area's header, so a new setting rebuilds only its area's readers; what needs the list of every
// setting (`UserSettings::all()` whole) includes this one.

#include "Support/Setting.h"

#include "Support/Settings/AppSettings.h"
#include "Support/Settings/OnboardingSettings.h"
#include "Support/Settings/NotchSettings.h"
#include "Support/Settings/AgentSettings.h"
#include "Support/Settings/ClipboardSettings.h"
#include "Support/Settings/LaterSettings.h"
#include "Support/Settings/ScreenshotSettings.h"
#include "Support/Settings/CommandSettings.h"
#include "Support/Settings/CustomWidgetSettings.h"
#include "Support/Settings/FocusSettings.h"
#include "Support/Settings/ToolSettings.h"
#include "Support/Settings/ShelfSettings.h"
