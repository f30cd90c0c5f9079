#pragma once

#include "Support/Setting.h"

// The welcome flow: whether it was done, the packs chosen, the feedback form.
namespace Settings {

HALVANE_SETTING(bool, onboarded, false);
HALVANE_SETTING(QStringList, packs, ListElements::allOrNone); // absent: no pack chosen yet
HALVANE_SETTING(QString, feedbackEmail);

} // namespace Settings
