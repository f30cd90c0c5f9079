#pragma once

#include "Support/Setting.h"

#include <QJsonObject>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QVariant>

#include <type_traits>

class PathWatcher;
class SaveRetry;

// The user's settings: one JSON object in $XDG_CONFIG_HOME/halvane/settings.json, replaced whole
// by atomic writes (0600). Every read checks whether the file changed since it was last loaded,
// so a value written by another process (or by hand) counts at once; there is no stale copy.
// The file and its folder are watched, so such a change is also announced to the followers
// (`follow`) without waiting for a read, whether the writer replaced the file or wrote it in place.
// Arrays and dictionaries are written whole.
// Code reads and writes a setting through its declaration (`Settings::…`, in its area's header
// under Support/Settings): a stored value that isn't good for it reads as the declared default,
// with one log line, and stays in the file as it is until that setting is written. The untyped calls by key see the file as it is.
// A write that fails (a full disk, a link to a missing folder) keeps the change in memory, says
// why through `saveFailure`, and is tried again every few seconds until it lands, and once more
// as the app quits (`SaveRetry`).
class Defaults final : public QObject {
    Q_OBJECT
    // Why the settings can't be saved, as one sentence; empty while they are saved.
    Q_PROPERTY(QString saveFailure READ saveFailure NOTIFY saveFailureChanged)
public:
    // The process's instance, on its settings file. Lives on the main thread; reads are safe
    // from any thread.
    static Defaults& shared();
    static QString defaultFilePath();

    explicit Defaults(const QString& filePath, QObject* parent = nullptr);
    ~Defaults() override;

    QString filePath() const { return m_path; }

    template <typename T>
    T get(const Setting<T>& setting) const
    {
        const QJsonValue stored = storedValue(setting.key);
        if (stored.isUndefined())
            return UserSettings::whenAbsent(setting);
        QString problem;
        const std::optional<T> value = UserSettings::read(setting, stored, problem);
        if (!problem.isEmpty())
            report(setting.key, stored, problem);
        return value ? *value : UserSettings::whenAbsent(setting);
    }
    // Stored, with a value that is good for the setting.
    template <typename T>
    bool isSet(const Setting<T>& setting) const
    {
        const QJsonValue stored = storedValue(setting.key);
        QString problem;
        return !stored.isUndefined() && UserSettings::read(setting, stored, problem);
    }
    // Writes a value the setting reads as good; any other (out of its range, a word it doesn't
    // know) is refused with one log line, leaves the stored value as it was and returns false.
    template <typename T>
    bool set(const Setting<T>& setting, const std::type_identity_t<T>& value)
    {
        const QJsonValue json = UserSettings::toJson(value);
        QString problem;
        if (!UserSettings::read(setting, json, problem) || !problem.isEmpty()) {
            refuse(setting.key, problem);
            return false;
        }
        write(setting.key.toString(), json);
        return true;
    }
    template <typename T>
    void reset(const Setting<T>& setting)
    {
        write(setting.key.toString(), QJsonValue::Undefined);
    }
    // Calls `onChange` (in `context`'s thread, while it lives) whenever the setting's stored value
    // changes, in this process or in the file. The setting is one of `UserSettings::all()`.
    template <typename T, typename F>
    QMetaObject::Connection follow(const Setting<T>& setting, const QObject* context, F onChange)
    {
        const int followed = UserSettings::indexOf(AnySetting(&setting));
        if (followed < 0)
            undeclared(setting.key);
        watchFromHere();
        return connect(this, &Defaults::settingChanged, context,
                       [followed, onChange = std::move(onChange)](int changed) {
                           if (changed == followed)
                               onChange();
                       });
    }

    // The file as it is, by key: the stored value (invalid while absent), whatever its type.
    Q_INVOKABLE QVariant value(const QString& key) const;
    Q_INVOKABLE bool contains(const QString& key) const;
    // A null or invalid value removes the key. Writing the value already stored does nothing.
    Q_INVOKABLE void setValue(const QString& key, const QVariant& value);
    Q_INVOKABLE void remove(const QString& key);

    // The keys whose values differ between two readings of the file.
    static QStringList changedKeys(const QJsonObject& before, const QJsonObject& after);

    QString saveFailure() const;
    // How long a failed write waits before it is tried again.
    void setRetryInterval(int ms);

signals:
    // A key's value changed, in this process or in the file.
    void changed(const QString& key);
    // A declared setting's stored value changed: its place in `UserSettings::all()`.
    void settingChanged(int setting);
    // The settings stopped being saved, or could be saved again.
    void saveFailureChanged();

private:
    QJsonValue storedValue(QStringView key) const;
    // Logs a stored value that a setting can't read, once for each value.
    void report(QStringView key, const QJsonValue& stored, const QString& problem) const;
    void refuse(QStringView key, const QString& problem) const;
    [[noreturn]] static void undeclared(QStringView key);
    // Sends `changed`, and `settingChanged` for a declared key.
    void announce(const QString& key);
    QJsonObject current() const;
    bool reloadIfChanged() const; // true when the file's contents were loaded anew
    void write(const QString& key, const QJsonValue& value);
    // Writes m_stored; false (with m_saveFailure set) when it can't. Called with the lock held.
    bool save();
    void retry();
    void failureChanged(const QString& before);
    void fileChanged();
    void watch();
    // Starts the watch of the file, if none runs yet, when called on the thread it belongs to.
    void watchFromHere();

    QString m_path;
    mutable QMutex m_mutex;
    mutable QJsonObject m_stored;
    mutable QByteArray m_contents; // the file's bytes when last loaded or written
    mutable bool m_loaded = false;
    mutable bool m_unreadable = false; // the file's bytes aren't a JSON object, or it can't be read
    mutable int m_readError = 0; // why the file, which is there, couldn't be read (an errno value)
    QJsonObject m_announced; // the stored values that change signals were last sent for
    mutable QHash<QString, QJsonValue> m_reported; // the bad values already logged, by key
    // Changes made here that the file doesn't hold yet; null stands for a removed key.
    mutable QJsonObject m_unsaved;
    QString m_saveFailure;
    SaveRetry* m_retry = nullptr; // the failed save's next try (the stores' shared rule)
    PathWatcher* m_watcher = nullptr;
};
