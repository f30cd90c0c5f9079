#pragma once

#include "Support/Setting.h"

// The welcome flow: whether it was done, the packs chosen, the feedback form.
namespace Settings {

HALVANE_SETTING(bool, onboarded, false);
HALVANE_READ_AT_USE(onboarded); // at the launch, and as the welcome flow ends
HALVANE_SETTING(QStringList, packs, ListElements::allOrNone); // absent: no pack chosen yet
HALVANE_READ_AT_USE(packs); // as the welcome window opens
HALVANE_SETTING(QString, feedbackEmail);
HALVANE_READ_AT_USE(feedbackEmail); // as the feedback form opens

} // namespace Settings
