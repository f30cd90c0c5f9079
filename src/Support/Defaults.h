#pragma once

#include <QJsonObject>
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

class QFileSystemWatcher;
class QTimer;

// The user's settings: one JSON object in $XDG_CONFIG_HOME/halvane/settings.json, replaced whole
// by atomic writes (0600). Every read checks whether the file changed since it was last loaded,
// so a value written by another process (or by hand) counts at once; there is no stale copy.
// Arrays and dictionaries are written whole.
// Reading order for a key: the stored value when it has the type the settings table gives it
// (another type counts as absent), else a registered default, else the table's "when absent".
// A write that fails (a full disk, a link to a missing folder) keeps the change in memory, says
// why through `saveFailure`, and is tried again every few seconds until it lands.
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

    Q_INVOKABLE QVariant value(const QString& key) const;
    Q_INVOKABLE bool contains(const QString& key) const; // stored with the right type
    // A null or invalid value removes the key. Writing the value already stored does nothing.
    Q_INVOKABLE void setValue(const QString& key, const QVariant& value);
    Q_INVOKABLE void remove(const QString& key);

    // Registered values stand only while a key is absent and are never written to the file.
    void registerDefaults(const QVariantMap& values);

    QString saveFailure() const;
    // How long a failed write waits before it is tried again.
    void setRetryInterval(int ms);

    bool boolValue(const QString& key, bool fallback = false) const;
    double number(const QString& key, double fallback = 0) const;
    QString string(const QString& key, const QString& fallback = {}) const;
    QStringList stringList(const QString& key) const;
    QJsonObject object(const QString& key) const;

signals:
    // A key's value changed, in this process or in the file.
    void changed(const QString& key);
    // The settings stopped being saved, or could be saved again.
    void saveFailureChanged();

private:
    QJsonValue resolved(const QString& key) const;
    QJsonObject current() const;
    bool reloadIfChanged() const; // true when the file's contents were loaded anew
    void write(const QString& key, const QJsonValue& value);
    // Writes m_stored; false (with m_saveFailure set) when it can't. Called with the lock held.
    bool save();
    void retry();
    void failureChanged(const QString& before);
    void fileChanged();
    static QStringList changedKeys(const QJsonObject& before, const QJsonObject& after);
    void watch();

    QString m_path;
    mutable QMutex m_mutex;
    mutable QJsonObject m_stored;
    mutable QByteArray m_contents; // the file's bytes when last loaded or written
    mutable bool m_loaded = false;
    mutable bool m_unreadable = false; // the file's bytes aren't a JSON object
    QJsonObject m_announced; // the stored values that change signals were last sent for
    QJsonObject m_registered;
    // Changes made here that the file doesn't hold yet; null stands for a removed key.
    mutable QJsonObject m_unsaved;
    QString m_saveFailure;
    QTimer* m_retry = nullptr;
    QFileSystemWatcher* m_watcher = nullptr;
};
