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

// A count: a stored number with a fraction, or outside the range, isn't good.
template <>
struct Setting<int> {
    QStringView key;
    int whenAbsent;
    int min;
    int max;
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
using AnySetting = std::variant<const Setting<bool>*, const Setting<int>*, const Setting<double>*,
                                const Setting<QString>*, const Setting<QStringList>*, const Setting<QJsonObject>*>;

namespace UserSettings {

// Every setting declared with `HALVANE_SETTING` in the process (UserSettings.h includes them all),
// each area's in the order of its declarations: what tests and diagnostics list. A key declared
// twice stops the process at start, naming it.
const QList<AnySetting>& all();
QStringView keyOf(const AnySetting& setting);
// A setting's place in `all()`; -1 when no declaration has it.
int indexOf(QStringView key);
int indexOf(const AnySetting& setting);
// Adds a declaration to `all()`; `HALVANE_SETTING` calls it.
int declare(const AnySetting& setting);
// Whether the setting is declared read at use (`HALVANE_READ_AT_USE`); every other one is shown
// by the running app, whose readers follow it.
bool readAtUse(const AnySetting& setting);
bool markReadAtUse(const AnySetting& setting);

} // namespace UserSettings

// Declares the setting `Settings::name`, whose key is its name, and adds it to the list of every
// setting; the arguments after the name are its `Setting<Type>`'s after the key. Two settings of
// one name don't build.
#define HALVANE_SETTING(Type, name, ...)                                       \
    inline constexpr Setting<Type> name{u"" #name __VA_OPT__(, ) __VA_ARGS__}; \
    inline const int name##Declared = UserSettings::declare(&name)

// Declares that nothing shows `Settings::name` while the app runs: each reader reads it where it
// acts, every time, so a change of the file counts at its next use without a follower. A setting
// without this line is one the running app shows, and each reader that keeps or shows its value
// follows it (`Defaults::follow`), so that a change made outside the app shows at once.
#define HALVANE_READ_AT_USE(name) inline const bool name##ReadAtUse = UserSettings::markReadAtUse(&name)

namespace UserSettings {

inline bool whenAbsent(const Setting<bool>& s) { return s.whenAbsent; }
inline int whenAbsent(const Setting<int>& s) { return s.whenAbsent; }
inline double whenAbsent(const Setting<double>& s) { return s.whenAbsent; }
inline QString whenAbsent(const Setting<QString>& s) { return s.whenAbsent.toString(); }
inline QStringList whenAbsent(const Setting<QStringList>&) { return {}; }
inline QJsonObject whenAbsent(const Setting<QJsonObject>&) { return {}; }

// A stored value as its setting reads it; nullopt when it isn't good. `problem` says why, also
// when a list keeps only part of what is stored.
std::optional<bool> read(const Setting<bool>& s, const QJsonValue& stored, QString& problem);
std::optional<int> read(const Setting<int>& s, const QJsonValue& stored, QString& problem);
std::optional<double> read(const Setting<double>& s, const QJsonValue& stored, QString& problem);
std::optional<QString> read(const Setting<QString>& s, const QJsonValue& stored, QString& problem);
std::optional<QStringList> read(const Setting<QStringList>& s, const QJsonValue& stored, QString& problem);
std::optional<QJsonObject> read(const Setting<QJsonObject>& s, const QJsonValue& stored, QString& problem);

inline QJsonValue toJson(bool value) { return value; }
inline QJsonValue toJson(int value) { return value; }
inline QJsonValue toJson(double value) { return value; }
inline QJsonValue toJson(const QString& value) { return value; }
QJsonValue toJson(const QStringList& value);
inline QJsonValue toJson(const QJsonObject& value) { return value; }

} // namespace UserSettings
