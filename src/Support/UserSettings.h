#pragma once

#include <QJsonValue>
#include <QLatin1StringView>
#include <QList>

class Defaults;

// The one table of user settings: every key, its type and the value that stands while it is
// absent. Readers read a key at the moment they act, so a change needs no restart.
namespace SettingKey {
inline constexpr QLatin1StringView settingsPage{"settingsPage"};
inline constexpr QLatin1StringView onboarded{"onboarded"};
inline constexpr QLatin1StringView packs{"packs"};
inline constexpr QLatin1StringView notchDisplay{"notchDisplay"};
inline constexpr QLatin1StringView hideInFullScreen{"hideInFullScreen"};
inline constexpr QLatin1StringView openOnHover{"openOnHover"};
inline constexpr QLatin1StringView hoverDelay{"hoverDelay"};
inline constexpr QLatin1StringView showMediaLive{"showMediaLive"};
inline constexpr QLatin1StringView notchScale{"notchScale"};
inline constexpr QLatin1StringView notchStyle{"notchStyle"};
inline constexpr QLatin1StringView hiddenTabs{"hiddenTabs"};
inline constexpr QLatin1StringView tabOrder{"tabOrder"};
inline constexpr QLatin1StringView approvalSound{"approvalSound"};
inline constexpr QLatin1StringView peekOnApproval{"peekOnApproval"};
inline constexpr QLatin1StringView answerFromNotch{"answerFromNotch"};
inline constexpr QLatin1StringView claudeLiveLimits{"claudeLiveLimits"};
inline constexpr QLatin1StringView clipCycleEnabled{"clipCycleEnabled"};
inline constexpr QLatin1StringView laterCloseTabs{"laterCloseTabs"};
inline constexpr QLatin1StringView feedbackEmail{"feedbackEmail"};
inline constexpr QLatin1StringView screenshotsEnabled{"screenshotsEnabled"};
inline constexpr QLatin1StringView shotStyle{"shotStyle"};
inline constexpr QLatin1StringView commandUsage{"commandUsage"};
inline constexpr QLatin1StringView dismissedLive{"dismissedLive"};
inline constexpr QLatin1StringView seededExampleWidgets{"seededExampleWidgets"};
inline constexpr QLatin1StringView studioAgent{"studioAgent"};
inline constexpr QLatin1StringView focusMode{"focusMode"};
inline constexpr QLatin1StringView focusSound{"focusSound"};
inline constexpr QLatin1StringView focusVolume{"focusVolume"};
inline constexpr QLatin1StringView focusStartShortcut{"focusStartShortcut"};
inline constexpr QLatin1StringView focusEndShortcut{"focusEndShortcut"};
inline constexpr QLatin1StringView pickedColors{"pickedColors"};
inline constexpr QLatin1StringView shelfFiles{"shelfFiles"};
inline constexpr QLatin1StringView updateReminderForBuild{"updateReminderForBuild"};
} // namespace SettingKey

namespace UserSettings {

enum class Type { boolean,
                  number,
                  string,
                  stringList,
                  dictionary };

struct Entry {
    QLatin1StringView key;
    Type type;
    QJsonValue whenAbsent; // Undefined: the key stays absent ("no pack chosen yet")
};

const QList<Entry>& table();
const Entry* find(QStringView key);

// Whether a stored JSON value has the table's type; a value of another type counts as absent.
bool hasType(const QJsonValue& value, Type type);

// Registers, before anything reads them, the six defaults the application starts with.
// Registered values are never written to the file; they stand only while a key is absent.
void registerDefaults(Defaults& defaults);

} // namespace UserSettings
