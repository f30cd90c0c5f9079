#include "Support/Defaults.h"

#include "Support/AtomicFile.h"
#include "Support/Log.h"
#include "Support/StoredList.h"
#include "Support/Setting.h"
#include "Support/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaMethod>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <cerrno>

Defaults& Defaults::shared()
{
    static Defaults* instance = new Defaults(defaultFilePath());
    return *instance;
}

QString Defaults::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/halvane/settings.json");
}

Defaults::Defaults(const QString& filePath, QObject* parent)
    : QObject(parent)
    , m_path(filePath)
{
    // Writes cut short (a kill, a power cut) leave their temporaries beside the file.
    AtomicFile::removeStaleTemporaries(m_path);
    m_announced = current();
    m_retry = new QTimer(this);
    m_retry->setInterval(5000);
    connect(m_retry, &QTimer::timeout, this, &Defaults::retry);
    if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
        watch();
}

Defaults::~Defaults() = default;

void Defaults::watch()
{
    if (!m_watcher) {
        m_watcher = new QFileSystemWatcher(this);
        // A writer that replaces the file by renaming shows as a change of its folder; one that
        // writes it in place (an editor, `echo … >`) only as a change of the file itself.
        connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &Defaults::fileChanged);
        connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &Defaults::fileChanged);
    }
    // A file replaced by renaming is another file: the watch on the one it replaced is gone.
    if (QFileInfo::exists(m_path) && !m_watcher->files().contains(m_path))
        m_watcher->addPath(m_path);
    // The folder, or while it is missing the nearest one above it, which sees it made.
    QString folder = QFileInfo(m_path).absolutePath();
    while (!QFileInfo(folder).isDir() && QFileInfo(folder).absolutePath() != folder)
        folder = QFileInfo(folder).absolutePath();
    const QStringList watched = m_watcher->directories();
    for (const QString& other : watched)
        if (other != folder)
            m_watcher->removePath(other);
    if (!watched.contains(folder))
        m_watcher->addPath(folder);
}

void Defaults::watchFromHere()
{
    if (!m_watcher && QThread::currentThread() == thread())
        watch();
}

bool Defaults::reloadIfChanged() const
{
    // The file is small: comparing its bytes is exact where time stamps are coarse.
    const StoredList::FileRead file = StoredList::read(m_path);
    const QByteArray contents = file.bytes.value_or(QByteArray());
    if (m_loaded && contents == m_contents && file.error == m_readError)
        return false;
    m_loaded = true;
    m_contents = contents;
    m_readError = file.error;
    QJsonObject loaded;
    // A file that is there but can't be read is no empty one: it is kept aside, never written over.
    m_unreadable = file.error != 0;
    if (m_unreadable) {
        Log::limited(QStringLiteral("settings"),
                     QStringLiteral("settings file %1 can't be read (%2); using defaults")
                         .arg(m_path, qt_error_string(file.error)));
    } else if (!contents.trimmed().isEmpty()) {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(contents, &error);
        m_unreadable = !doc.isObject();
        if (doc.isObject())
            loaded = doc.object();
        else
            Log::limited(QStringLiteral("settings"),
                         QStringLiteral("settings file %1 isn't a JSON object; using defaults").arg(m_path));
    }
    // What couldn't be saved yet still counts over what the file says.
    for (auto it = m_unsaved.begin(); it != m_unsaved.end(); ++it) {
        if (it->isNull())
            loaded.remove(it.key());
        else
            loaded.insert(it.key(), *it);
    }
    const bool differs = loaded != m_stored;
    m_stored = loaded;
    return differs;
}

QJsonObject Defaults::current() const
{
    QMutexLocker lock(&m_mutex);
    reloadIfChanged();
    return m_stored;
}

QJsonValue Defaults::storedValue(QStringView key) const { return current().value(key); }

void Defaults::report(QStringView key, const QJsonValue& stored, const QString& problem) const
{
    {
        QMutexLocker lock(&m_mutex);
        const QString name = key.toString();
        const auto it = m_reported.constFind(name);
        if (it != m_reported.cend() && *it == stored)
            return;
        m_reported.insert(name, stored);
    }
    Log::line(QStringLiteral("%1: the setting \"%2\" %3; using its default").arg(m_path, key, problem));
}

void Defaults::refuse(QStringView key, const QString& problem) const
{
    // The readers' reasons say what a value "holds".
    const QString why = problem.startsWith(QLatin1String("holds ")) ? QStringLiteral("would hold ") + problem.mid(6) : problem;
    Log::line(QStringLiteral("%1: the setting \"%2\" wasn't written: it %3").arg(m_path, key, why));
}

void Defaults::undeclared(QStringView key)
{
    qFatal("Defaults: \"%s\" is followed but not declared with HALVANE_SETTING", qPrintable(key.toString()));
}

void Defaults::announce(const QString& key)
{
    emit changed(key);
    if (const int setting = UserSettings::indexOf(key); setting >= 0)
        emit settingChanged(setting);
}

QVariant Defaults::value(const QString& key) const
{
    const QJsonValue v = current().value(key);
    return v.isUndefined() ? QVariant() : v.toVariant();
}

bool Defaults::contains(const QString& key) const { return current().contains(key); }

void Defaults::setValue(const QString& key, const QVariant& value)
{
    write(key, value.isValid() && !value.isNull() ? QJsonValue::fromVariant(value) : QJsonValue(QJsonValue::Undefined));
}

void Defaults::remove(const QString& key) { write(key, QJsonValue::Undefined); }

void Defaults::write(const QString& key, const QJsonValue& value)
{
    QStringList others; // keys another writer changed since they were last announced
    QString before;
    bool saved = true;
    {
        QMutexLocker lock(&m_mutex);
        reloadIfChanged(); // another process may have written other keys since
        others = changedKeys(m_announced, m_stored);
        m_announced = m_stored;
        QJsonObject next = m_stored;
        if (value.isUndefined() || value.isNull())
            next.remove(key);
        else
            next.insert(key, value);
        if (next == m_stored) {
            lock.unlock();
            for (const QString& other : std::as_const(others))
                announce(other);
            return;
        }
        m_stored = next;
        m_announced = next;
        m_unsaved.insert(key, value.isUndefined() ? QJsonValue(QJsonValue::Null) : value);
        before = m_saveFailure;
        saved = save();
    }
    failureChanged(before);
    if (!saved)
        QMetaObject::invokeMethod(m_retry, qOverload<>(&QTimer::start));
    watchFromHere();
    others.removeAll(key);
    for (const QString& other : std::as_const(others))
        announce(other);
    announce(key);
}

bool Defaults::save()
{
    Paths::makePrivateFolder(QFileInfo(m_path).absolutePath());
    const QByteArray contents = QJsonDocument(m_stored).toJson(QJsonDocument::Indented);
    // A file that couldn't be read is copied aside before it is replaced, never lost.
    if (m_unreadable && StoredList::keepAside(m_path, m_readError ? std::nullopt : std::optional(m_contents)))
        m_unreadable = false;
    if (m_unreadable) {
        m_saveFailure = QStringLiteral("Settings can't be saved: the unreadable settings file couldn't be kept aside.");
        return false;
    }
    if (AtomicFile::replace(m_path, contents, 0600)) {
        m_contents = contents;
        m_readError = 0;
        m_unsaved = {};
        m_saveFailure.clear();
        return true;
    }
    m_saveFailure = QStringLiteral("Settings can't be saved: %1.").arg(AtomicFile::reason(errno, m_path));
    return false;
}

void Defaults::retry()
{
    QString before;
    bool saved = true;
    {
        QMutexLocker lock(&m_mutex);
        before = m_saveFailure;
        if (!m_unsaved.isEmpty()) {
            reloadIfChanged(); // keys another process wrote meanwhile stay, under ours
            saved = save();
        }
    }
    if (saved)
        m_retry->stop();
    failureChanged(before);
}

void Defaults::failureChanged(const QString& before)
{
    QString now;
    {
        QMutexLocker lock(&m_mutex);
        now = m_saveFailure;
    }
    if (now == before)
        return;
    // Whoever listens (the settings window, `brask`) tells the user; else the log keeps it.
    if (!isSignalConnected(QMetaMethod::fromSignal(&Defaults::saveFailureChanged)))
        Log::line(now.isEmpty() ? QStringLiteral("settings saved to %1 again").arg(m_path)
                                : QStringLiteral("%1 (%2)").arg(now, m_path));
    emit saveFailureChanged();
}

QString Defaults::saveFailure() const
{
    QMutexLocker lock(&m_mutex);
    return m_saveFailure;
}

void Defaults::setRetryInterval(int ms) { m_retry->setInterval(ms); }

void Defaults::fileChanged()
{
    watch();
    QJsonObject before;
    QJsonObject after;
    {
        QMutexLocker lock(&m_mutex);
        reloadIfChanged();
        before = m_announced;
        after = m_stored;
        m_announced = after;
    }
    for (const QString& key : changedKeys(before, after))
        announce(key);
}

QStringList Defaults::changedKeys(const QJsonObject& before, const QJsonObject& after)
{
    QStringList keys = before.keys() + after.keys();
    keys.removeDuplicates();
    QStringList changed;
    for (const QString& key : std::as_const(keys))
        if (before.value(key) != after.value(key))
            changed << key;
    return changed;
}
