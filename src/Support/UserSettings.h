#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <span>

// A user setting as it is declared: its key, the value that stands while the key is absent, and
// what counts as a good stored value. `Defaults::get`/`set`/`follow` read, write and watch one
// through its declaration, so no reader repeats a key or a default. A stored value that isn't
// good (another type, out of range) reads as the default and stays in the file as it is.
template <typename T>
struct Setting;

template <>
struct Setting<bool> {
    QStringView key;
    bool whenAbsent;
};

template <>
struct Setting<double> {
    QStringView key;
    double whenAbsent;
    double min;
    double max;
};

template <>
struct Setting<QString> {
    QStringView key;
    QStringView whenAbsent = {};
    std::span<const QStringView> allowed = {}; // empty: any text
};

// How a list holding something other than text reads: keeping its text elements (a list of the
// user's things, each standing alone), or as the default (the list is one choice).
enum class ListElements { salvage,
                          allOrNone };

template <>
struct Setting<QStringList> {
    QStringView key;
    ListElements elements = ListElements::salvage;
};

template <>
struct Setting<QJsonObject> {
    QStringView key;
};

// Every user setting of the application, in the order of those the user sees first. A key marked
// "absent" has no default of its own: readers ask `Defaults::isSet` where absence means something.
namespace Settings {

inline constexpr Setting<QString> settingsPage{u"settingsPage", u"general"}; // a SettingsPage raw value
inline constexpr Setting<bool> onboarded{u"onboarded", false};
inline constexpr Setting<QStringList> packs{u"packs", ListElements::allOrNone}; // absent: no pack chosen yet
// "follow": the screen under the pointer; any other text: the built-in display only.
inline constexpr Setting<QString> notchDisplay{u"notchDisplay", u"follow"};
inline constexpr Setting<bool> hideInFullScreen{u"hideInFullScreen", true};
inline constexpr Setting<bool> openOnHover{u"openOnHover", true};
inline constexpr Setting<double> hoverDelay{u"hoverDelay", 0.15, 0, 5}; // seconds
inline constexpr Setting<bool> showMediaLive{u"showMediaLive", true};
inline constexpr Setting<double> notchScale{u"notchScale", 1.0, 0.5, 2};
inline constexpr QStringView notchStyles[]{u"black", u"graphite", u"midnight", u"plum"};
inline constexpr Setting<QString> notchStyle{u"notchStyle", u"black", notchStyles};
inline constexpr Setting<QStringList> hiddenTabs{u"hiddenTabs"};
inline constexpr Setting<QStringList> tabOrder{u"tabOrder"};
inline constexpr Setting<bool> approvalSound{u"approvalSound", true};
inline constexpr Setting<bool> peekOnApproval{u"peekOnApproval", true};
inline constexpr Setting<bool> answerFromNotch{u"answerFromNotch", true};
inline constexpr Setting<bool> claudeLiveLimits{u"claudeLiveLimits", false};
inline constexpr Setting<bool> clipCycleEnabled{u"clipCycleEnabled", true};
inline constexpr Setting<bool> laterCloseTabs{u"laterCloseTabs", true};
inline constexpr Setting<QString> feedbackEmail{u"feedbackEmail"};
inline constexpr Setting<bool> screenshotsEnabled{u"screenshotsEnabled", false};
inline constexpr Setting<QJsonObject> shotStyle{u"shotStyle"}; // absent: the editor's own style
inline constexpr Setting<QJsonObject> commandUsage{u"commandUsage"};
inline constexpr Setting<QStringList> dismissedLive{u"dismissedLive"};
inline constexpr Setting<bool> seededExampleWidgets{u"seededExampleWidgets", false};
inline constexpr Setting<QString> studioAgent{u"studioAgent"}; // absent: none chosen yet
inline constexpr QStringView focusModes[]{u"timer", u"stopwatch"};
inline constexpr Setting<QString> focusMode{u"focusMode", u"timer", focusModes};
inline constexpr QStringView focusSounds[]{u"Off", u"White noise", u"Pink noise", u"Brown noise"};
inline constexpr Setting<QString> focusSound{u"focusSound", u"Off", focusSounds};
inline constexpr Setting<double> focusVolume{u"focusVolume", 0.4, 0, 1};
inline constexpr Setting<QString> focusStartShortcut{u"focusStartShortcut"};
inline constexpr Setting<QString> focusEndShortcut{u"focusEndShortcut"};
inline constexpr Setting<QStringList> pickedColors{u"pickedColors"};
inline constexpr Setting<QStringList> shelfFiles{u"shelfFiles"};
inline constexpr Setting<QString> updateReminderForBuild{u"updateReminderForBuild"}; // absent: none announced

} // namespace Settings

namespace UserSettings {

inline bool whenAbsent(const Setting<bool>& s) { return s.whenAbsent; }
inline double whenAbsent(const Setting<double>& s) { return s.whenAbsent; }
inline QString whenAbsent(const Setting<QString>& s) { return s.whenAbsent.toString(); }
inline QStringList whenAbsent(const Setting<QStringList>&) { return {}; }
inline QJsonObject whenAbsent(const Setting<QJsonObject>&) { return {}; }

// A stored value as its setting reads it; nullopt when it isn't good. `problem` says why, also
// when a list keeps only part of what is stored.
std::optional<bool> read(const Setting<bool>& s, const QJsonValue& stored, QString& problem);
std::optional<double> read(const Setting<double>& s, const QJsonValue& stored, QString& problem);
std::optional<QString> read(const Setting<QString>& s, const QJsonValue& stored, QString& problem);
std::optional<QStringList> read(const Setting<QStringList>& s, const QJsonValue& stored, QString& problem);
std::optional<QJsonObject> read(const Setting<QJsonObject>& s, const QJsonValue& stored, QString& problem);

inline QJsonValue toJson(bool value) { return value; }
inline QJsonValue toJson(double value) { return value; }
inline QJsonValue toJson(const QString& value) { return value; }
QJsonValue toJson(const QStringList& value);
inline QJsonValue toJson(const QJsonObject& value) { return value; }

} // namespace UserSettings
