#include "Support/Defaults.h"
#include "Support/DefaultsFileReads.h"

#include "Support/AtomicFile.h"
#include "Support/FolderWatch.h"
#include "Support/Log.h"
#include "Support/StoredList.h"
#include "Support/Setting.h"
#include "Support/Paths.h"
#include "Support/SaveRetry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaMethod>
#include <QStandardPaths>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

// What a settings object keeps beside its file's contents: the kernel's notices of changes of the
// file (through the process's shared inotify instance), how the file was written, and how often it
// was read. Touched only under the object's own lock, but for `changed`, set by whichever thread
// hands out the notices.
struct FileLook final : FolderWatch::Listener {
    ~FileLook() override { FolderWatch::removeAll(this); }
    void notice(int, uint32_t, const char*) override { changed = true; }

    bool watching = false; // false where no notice can be had
    std::atomic<bool> changed = false;
    int fileWatch = -1;
    int folderWatch = -1; // the watch on the file's folder (or the nearest one above)
    int linkWatch = -1; // the folder of a link's target
    QString folder;
    bool compact = false; // the file was written on one line, and is kept so
    std::atomic<qint64> reads = 0; // also read by a test or a benchmark, on its own thread
};

QMutex looksLock;

QHash<const Defaults*, FileLook*>& looks()
{
    static QHash<const Defaults*, FileLook*> table;
    return table;
}

FileLook& lookOf(const Defaults* defaults)
{
    QMutexLocker lock(&looksLock);
    FileLook*& look = looks()[defaults];
    if (!look)
        look = new FileLook;
    return *look;
}

// Whether the file may have changed since it was last read: any notice on it or its folder since
// the last look (always true where no notice can be had). Taken whole: one read of the file
// answers every change so far.
bool mayHaveChanged(FileLook& look)
{
    if (!look.watching)
        return true;
    FolderWatch::drain(); // a write just made is seen now, not when the event loop comes round
    return look.changed.exchange(false);
}

// Watches `path` for `look` in place of the watch `id`; the new watch is made before the old one
// ends, so a file that is still the same keeps its kernel watch.
void rewatch(FileLook& look, int& id, const QString& path, uint32_t mask)
{
    const int old = id;
    id = FolderWatch::add(&look, QFile::encodeName(path).toStdString(), mask);
    if (old >= 0)
        FolderWatch::remove(old);
}

// Asks for a notice of every change of the file and its folder from now on.
void noticeChanges(FileLook& look, const QString& path)
{
    // The file written in place shows on itself (through a link, on what it points to); the file
    // replaced by a rename, made, or removed shows on its folder, or while that is missing on the
    // nearest folder above, which sees it made.
    constexpr uint32_t onFile = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVE_SELF | IN_DELETE_SELF;
    constexpr uint32_t onFolder = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;
    rewatch(look, look.fileWatch, path, onFile);
    QString folder = QFileInfo(path).absolutePath();
    while (!QFileInfo(folder).isDir() && QFileInfo(folder).absolutePath() != folder)
        folder = QFileInfo(folder).absolutePath();
    if (folder != look.folder) {
        rewatch(look, look.folderWatch, folder, onFolder);
        look.folder = look.folderWatch >= 0 ? folder : QString();
        if (look.folderWatch < 0)
            Log::once(QStringLiteral("settings-notices"),
                      QStringLiteral("settings file %1 is read at every use: %2").arg(path, qt_error_string(errno)));
    }
    // A link's target may live in another folder, where it is replaced by a rename.
    if (const QFileInfo info(path); info.isSymLink())
        rewatch(look, look.linkWatch, QFileInfo(info.canonicalFilePath()).absolutePath(), onFolder);
    look.watching = look.folderWatch >= 0;
}

} // namespace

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
    // Not read here: a process that reads no setting (`brask later list`) never pays for the file.
    m_retry = new SaveRetry([this] { retry(); }, this);
    if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
        watch();
}

Defaults::~Defaults()
{
    FileLook* look = nullptr;
    {
        QMutexLocker lock(&looksLock);
        look = looks().take(this);
    }
    delete look;
}

void Defaults::watch()
{
    if (!m_watcher) {
        m_watcher = new PathWatcher(this);
        // A writer that replaces the file by renaming shows as a change of its folder; one that
        // writes it in place (an editor, `echo … >`) only as a change of the file itself.
        connect(m_watcher, &PathWatcher::directoryChanged, this, &Defaults::fileChanged);
        connect(m_watcher, &PathWatcher::fileChanged, this, &Defaults::fileChanged);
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
    // Read first, if it wasn't yet: the changes after this are told against what it held.
    current();
    if (!m_watcher && QThread::currentThread() == thread())
        watch();
}

bool Defaults::reloadIfChanged() const
{
    FileLook& look = lookOf(this);
    if (m_loaded && !mayHaveChanged(look))
        return false;
    // Watched before it is read: a change after the read is noticed at the next look.
    noticeChanges(look, m_path);
    const StoredList::FileRead file = StoredList::read(m_path, nullptr, maxSettingsFileBytes);
    ++look.reads;
    const QByteArray contents = file.bytes.value_or(QByteArray());
    // A notice of our own write, or of a write that left the same bytes: nothing to parse.
    if (m_loaded && contents == m_contents && file.error == m_readError)
        return false;
    const bool firstLoad = !m_loaded;
    m_loaded = true;
    m_contents = contents;
    m_readError = file.error;
    look.compact = !contents.trimmed().isEmpty() && !contents.trimmed().contains('\n');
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
    // What the first read found is what the followers are told changes against. Only the lock,
    // not the object, is what `const` guards here.
    if (firstLoad)
        const_cast<Defaults*>(this)->m_announced = m_stored;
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
    // A list of the user's things keeps what it can read: the log says the default stands in
    // only where it does.
    const int index = UserSettings::indexOf(key);
    const bool usedDefault = index < 0 || std::visit([&stored](const auto* setting) {
                                 QString unused;
                                 return !UserSettings::read(*setting, stored, unused).has_value();
                             },
                                                     UserSettings::all().at(index));
    {
        QMutexLocker lock(&m_mutex);
        const QString name = key.toString();
        const auto it = m_reported.constFind(name);
        if (it != m_reported.cend() && *it == stored)
            return;
        m_reported.insert(name, stored);
    }
    Log::line(QStringLiteral("%1: the setting \"%2\" %3%4")
                  .arg(m_path, key, problem, usedDefault ? QStringLiteral("; using its default") : QString()));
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
    // Told on the retry's own thread: a setting may be written from any. A retry still due after
    // a save that landed finds nothing left to save, and ends there.
    if (!saved)
        QMetaObject::invokeMethod(m_retry, [retry = m_retry] { retry->failed(); });
    watchFromHere();
    others.removeAll(key);
    for (const QString& other : std::as_const(others))
        announce(other);
    announce(key);
}

bool Defaults::save()
{
    Paths::makePrivateFolder(QFileInfo(m_path).absolutePath());
    // Written as the file was: one written on a line (by hand, or by another tool) doesn't grow.
    const QByteArray contents = QJsonDocument(m_stored).toJson(lookOf(this).compact ? QJsonDocument::Compact : QJsonDocument::Indented);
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
        m_retry->landed();
    else
        m_retry->failed();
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

qint64 fileReadsOf(const Defaults& defaults) { return lookOf(&defaults).reads; }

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
