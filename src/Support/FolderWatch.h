#pragma once

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <cstdint>
#include <string>

// The process's one inotify instance, shared by everything that watches files. Each instance
// costs a slot of a per-user limit (128 by default) that every program of the session draws on,
// so the app holds a single one, read by a QSocketNotifier on the application's thread, and
// hands each kernel notice to the owners of the watched path. A path watched by several owners
// is one kernel watch, asked for the events any of them wants, and dropped with its last owner.
namespace FolderWatch {

// An owner of watches. `notice` is called on whichever thread drained the queue, with the
// service locked: it must be quick and must not call back into the service.
class Listener {
public:
    virtual ~Listener() = default;
    // `id` is the watch the notice is for, `mask` the kernel's event bits, `name` the entry of
    // a watched folder the event is about (empty for the watched path itself). IN_IGNORED ends a
    // watch: its id is never seen again. IN_Q_OVERFLOW comes with id -1 to every listener:
    // notices were lost, and whatever a listener keeps from them must be looked at again.
    virtual void notice(int id, uint32_t mask, const char* name) = 0;
};

// Watches `path` for `mask` (IN_* event bits, and IN_DONT_FOLLOW or IN_ONLYDIR) on behalf of
// `listener`. Returns the watch's id, or -1 with errno set (no instance or watch to be had, a
// path that isn't there).
int add(Listener* listener, const std::string& path, uint32_t mask);
// Ends one watch, or all of a listener's; no notice of it is delivered after the call.
void remove(int id);
void removeAll(Listener* listener);
// Hands out whatever the kernel queued so far, on the calling thread: a listener that must see
// a change made just before it looks calls it instead of waiting for the event loop.
void drain();
// The instances the process holds (0 or 1), for the checks.
int instances();

} // namespace FolderWatch

// The QFileSystemWatcher-like face of the shared instance for one owner: paths added and removed
// by name, a signal per changed path once per batch of notices, a file or folder that is removed
// or moved away dropped from the list (add it again when it is back).
class PathWatcher final : public QObject, private FolderWatch::Listener {
    Q_OBJECT
public:
    explicit PathWatcher(QObject* parent = nullptr);
    ~PathWatcher() override;

    bool addPath(const QString& path);
    QStringList addPaths(const QStringList& paths); // those that could not be watched
    bool removePath(const QString& path);
    QStringList removePaths(const QStringList& paths);
    QStringList files() const;
    QStringList directories() const;

signals:
    void fileChanged(const QString& path);
    void directoryChanged(const QString& path);

private:
    struct Watch {
        QString path;
        bool folder;
    };

    void notice(int id, uint32_t mask, const char* name) override;
    void deliver();

    QHash<int, Watch> m_watches; // touched on the owner's thread only
    // Filled on whichever thread drained; emptied by deliver(); under m_lock.
    QMutex m_lock;
    QSet<int> m_changed;
    QSet<int> m_gone;
    bool m_overflowed = false;
    bool m_posted = false;
};
