#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <QList>

#include <optional>
#include <span>
#include <variant>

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

// Any declared setting, as the list of every setting holds it.
using AnySetting = std::variant<const Setting<bool>*, const Setting<double>*, const Setting<QString>*,
                                const Setting<QStringList>*, const Setting<QJsonObject>*>;

namespace UserSettings {

// Every setting declared with `HALVANE_SETTING`, in the order of the declarations: what tests and
// diagnostics list. A key declared twice stops the process at start, naming it.
const QList<AnySetting>& all();
QStringView keyOf(const AnySetting& setting);
// A setting's place in `all()`; -1 when no declaration has it.
int indexOf(QStringView key);
int indexOf(const AnySetting& setting);
// Adds a declaration to `all()`; `HALVANE_SETTING` calls it.
int declare(const AnySetting& setting);

} // namespace UserSettings

// Declares the setting `Settings::name`, whose key is its name, and adds it to the list of every
// setting; the arguments after the name are its `Setting<Type>`'s after the key. Two settings of
// one name don't build.
#define HALVANE_SETTING(Type, name, ...)                                       \
    inline constexpr Setting<Type> name{u"" #name __VA_OPT__(, ) __VA_ARGS__}; \
    inline const int name##Declared = UserSettings::declare(&name)

// Every user setting of the application, in the order of those the user sees first. A key marked
// "absent" has no default of its own: readers ask `Defaults::isSet` where absence means something.
namespace Settings {

HALVANE_SETTING(QString, settingsPage, u"general"); // a SettingsPage raw value
HALVANE_SETTING(bool, onboarded, false);
HALVANE_SETTING(QStringList, packs, ListElements::allOrNone); // absent: no pack chosen yet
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
HALVANE_SETTING(bool, approvalSound, true);
HALVANE_SETTING(bool, peekOnApproval, true);
HALVANE_SETTING(bool, answerFromNotch, true);
HALVANE_SETTING(bool, claudeLiveLimits, false);
HALVANE_SETTING(bool, clipCycleEnabled, true);
// The desktop portal's token for the remote-desktop keyboard a paste was last allowed to type on,
// handed back so that the desktop needn't ask again. Absent: none given yet.
HALVANE_SETTING(QString, remoteDesktopToken);
HALVANE_SETTING(bool, laterCloseTabs, true);
HALVANE_SETTING(QString, feedbackEmail);
HALVANE_SETTING(bool, screenshotsEnabled, false);
HALVANE_SETTING(QJsonObject, shotStyle); // absent: the editor's own style
HALVANE_SETTING(QJsonObject, commandUsage);
HALVANE_SETTING(QStringList, dismissedLive);
HALVANE_SETTING(bool, seededExampleWidgets, false);
HALVANE_SETTING(QString, studioAgent); // absent: none chosen yet
inline constexpr QStringView focusModes[]{u"timer", u"stopwatch"};
HALVANE_SETTING(QString, focusMode, u"timer", focusModes);
inline constexpr QStringView focusSounds[]{u"Off", u"White noise", u"Pink noise", u"Brown noise"};
HALVANE_SETTING(QString, focusSound, u"Off", focusSounds);
HALVANE_SETTING(double, focusVolume, 0.4, 0, 1);
HALVANE_SETTING(QString, focusStartShortcut);
HALVANE_SETTING(QString, focusEndShortcut);
HALVANE_SETTING(QStringList, pickedColors);
HALVANE_SETTING(QStringList, shelfFiles);
HALVANE_SETTING(QString, updateReminderForBuild); // absent: none announced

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
