/*
 * Shares one inotify descriptor among many owners, turning its events into listener calls and, for
 * PathWatcher, into Qt signals. One mutex guards two maps, from id to owner and from kernel watch
 * to ids; draining the descriptor looks up the ids an event concerns and calls notice for them.
 * PathWatcher only records those ids, under its own lock, and posts deliver to its own thread,
 * which takes the sets and emits. The service lock is taken before a PathWatcher's lock, so
 * nothing here calls the service while holding the latter.
 */
#include "Support/FolderWatch.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>

#include <cerrno>
#include <sys/inotify.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace {

struct Owner {
    FolderWatch::Listener* listener;
    uint32_t mask;
    int wd;
};

// An id in owners is also listed in byWd under its wd, and both change under lock, so dispatch can
// use owners.at unchecked.
struct Service {
    QMutex lock;
    int fd = -1;
    int nextId = 1;
    std::unordered_map<int, Owner> owners; // by watch id
    std::unordered_map<int, std::vector<int>> byWd; // the kernel's watch to the ids on it
    QPointer<QSocketNotifier> notifier;
    bool notifierAsked = false;
};

Service& service()
{
    static auto* one = new Service; // never destroyed: listeners may outlive static teardown order
    return *one;
}

void drainLocked(Service& s);

// The queue is read on the application's thread as soon as anything is in it, so owners that
// only listen are told without polling. Made there, asked for from any other thread.
void ensureNotifier(Service& s)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || s.fd < 0 || s.notifier)
        return;
    if (QThread::currentThread() == app->thread()) {
        s.notifier = new QSocketNotifier(s.fd, QSocketNotifier::Read, app);
        QObject::connect(s.notifier, &QSocketNotifier::activated, app, [] { FolderWatch::drain(); });
        s.notifierAsked = false;
    } else if (!s.notifierAsked) {
        s.notifierAsked = true;
        QMetaObject::invokeMethod(
            app,
            [] {
                Service& s = service();
                QMutexLocker lock(&s.lock);
                ensureNotifier(s);
            },
            Qt::QueuedConnection);
    }
}

void dispatch(Service& s, const inotify_event& event)
{
    // An overflow belongs to no single watch. A listener with three watches stands in owners three
    // times, and told keeps it to one notice.
    if (event.mask & IN_Q_OVERFLOW) {
        std::vector<FolderWatch::Listener*> told;
        for (const auto& [id, owner] : s.owners) {
            if (std::find(told.begin(), told.end(), owner.listener) != told.end())
                continue;
            told.push_back(owner.listener);
            owner.listener->notice(-1, IN_Q_OVERFLOW, "");
        }
        return;
    }
    const auto on = s.byWd.find(event.wd);
    if (on == s.byWd.end())
        return; // a watch ended since the kernel queued this
    const char* name = event.len ? event.name : "";
    // Passed on even to owners that didn't ask, since the kernel sends both unrequested. Masking
    // with IN_ALL_EVENTS below keeps flags such as IN_ONLYDIR from counting as events.
    constexpr uint32_t always = IN_IGNORED | IN_UNMOUNT;
    const std::vector<int> ids = on->second;
    for (const int id : ids) {
        const Owner& owner = s.owners.at(id);
        if (event.mask & (always | (owner.mask & IN_ALL_EVENTS)))
            owner.listener->notice(id, event.mask, name);
    }
    if (event.mask & IN_IGNORED) {
        // The kernel has already dropped this watch, so only the maps are cleaned; a later remove
        // of these ids finds nothing and returns.
        for (const int id : ids)
            s.owners.erase(id);
        s.byWd.erase(on);
    }
}

void drainLocked(Service& s)
{
    if (s.fd < 0)
        return;
    alignas(inotify_event) char buffer[16384];
    for (;;) {
        // The descriptor is non-blocking: an empty queue gives -1 with EAGAIN and ends the loop,
        // where a blocking read would wait with the lock held.
        const ssize_t got = ::read(s.fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return;
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // Records vary in length, a 16-byte header plus len bytes of padded name: len 16 moves
            // at by 32, an event without a name by 16.
            at += ssize_t(sizeof(inotify_event) + event->len);
            dispatch(s, *event);
        }
    }
}

} // namespace

namespace FolderWatch {

int add(Listener* listener, const std::string& path, uint32_t mask)
{
    Service& s = service();
    QMutexLocker lock(&s.lock);
    if (s.fd < 0) {
        s.fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (s.fd < 0)
            return -1;
    }
    ensureNotifier(s);
    // Added to what the other owners of the same file asked for, never narrowed: each owner is
    // handed only the events it asked for.
    const int wd = ::inotify_add_watch(s.fd, path.c_str(), mask | IN_MASK_ADD);
    if (wd < 0)
        return -1;
    const int id = s.nextId++;
    s.owners.emplace(id, Owner{listener, mask, wd});
    s.byWd[wd].push_back(id);
    return id;
}

void remove(int id)
{
    Service& s = service();
    QMutexLocker lock(&s.lock);
    const auto owner = s.owners.find(id);
    if (owner == s.owners.end())
        return;
    const int wd = owner->second.wd;
    s.owners.erase(owner);
    std::vector<int>& ids = s.byWd[wd];
    std::erase(ids, id);
    // While other owners remain, the kernel watch keeps the wider mask and dispatch filters out
    // what they didn't ask for. The IN_IGNORED that inotify_rm_watch queues finds no entry in byWd
    // and is skipped.
    if (ids.empty()) {
        s.byWd.erase(wd);
        ::inotify_rm_watch(s.fd, wd);
    }
}

void removeAll(Listener* listener)
{
    // Ids are gathered first, because remove takes the same non-recursive mutex and erases from
    // the map being walked.
    std::vector<int> ids;
    {
        Service& s = service();
        QMutexLocker lock(&s.lock);
        for (const auto& [id, owner] : s.owners)
            if (owner.listener == listener)
                ids.push_back(id);
    }
    for (const int id : ids)
        remove(id);
}

void drain()
{
    Service& s = service();
    QMutexLocker lock(&s.lock);
    drainLocked(s);
}

int instances()
{
    Service& s = service();
    QMutexLocker lock(&s.lock);
    return s.fd >= 0 ? 1 : 0;
}

} // namespace FolderWatch

PathWatcher::PathWatcher(QObject* parent)
    : QObject(parent)
{
}

// Must run before the members go: once it returns, no draining thread can call notice on this
// object.
PathWatcher::~PathWatcher() { FolderWatch::removeAll(this); }

// False for a path already listed (compared as text), one that doesn't exist or a refused watch,
// so addPaths reports duplicates as failed too.
bool PathWatcher::addPath(const QString& path)
{
    for (const Watch& watch : std::as_const(m_watches))
        if (watch.path == path)
            return false;
    const QFileInfo info(path);
    if (!info.exists())
        return false;
    const bool folder = info.isDir();
    // A folder's entries made, removed, renamed or changed in their attributes; a file's
    // contents or attributes, and the file itself moved or removed.
    const uint32_t mask = folder ? IN_ATTRIB | IN_MOVE | IN_CREATE | IN_DELETE | IN_DELETE_SELF | IN_MOVE_SELF
                                 : IN_ATTRIB | IN_MODIFY | IN_MOVE | IN_MOVE_SELF | IN_DELETE_SELF;
    const int id = FolderWatch::add(this, QFile::encodeName(path).toStdString(), mask);
    if (id < 0)
        return false;
    m_watches.insert(id, Watch{path, folder});
    return true;
}

QStringList PathWatcher::addPaths(const QStringList& paths)
{
    QStringList failed;
    for (const QString& path : paths)
        if (!addPath(path))
            failed << path;
    return failed;
}

bool PathWatcher::removePath(const QString& path)
{
    for (auto watch = m_watches.begin(); watch != m_watches.end(); ++watch) {
        if (watch->path != path)
            continue;
        const int id = watch.key();
        // The watch ends first, so no new notice can put the id back once the sets are cleared.
        FolderWatch::remove(id);
        m_watches.erase(watch);
        QMutexLocker lock(&m_lock);
        m_changed.remove(id);
        m_gone.remove(id);
        return true;
    }
    return false;
}

QStringList PathWatcher::removePaths(const QStringList& paths)
{
    QStringList failed;
    for (const QString& path : paths)
        if (!removePath(path))
            failed << path;
    return failed;
}

QStringList PathWatcher::files() const
{
    QStringList out;
    for (const Watch& watch : m_watches)
        if (!watch.folder)
            out << watch.path;
    return out;
}

QStringList PathWatcher::directories() const
{
    QStringList out;
    for (const Watch& watch : m_watches)
        if (watch.folder)
            out << watch.path;
    return out;
}

void PathWatcher::notice(int id, uint32_t mask, const char*)
{
    QMutexLocker lock(&m_lock);
    if (id < 0)
        m_overflowed = true;
    else
        m_changed.insert(id);
    if (mask & (IN_IGNORED | IN_UNMOUNT | IN_DELETE_SELF | IN_MOVE_SELF))
        m_gone.insert(id);
    if (!m_posted) {
        m_posted = true;
        QMetaObject::invokeMethod(this, &PathWatcher::deliver, Qt::QueuedConnection);
    }
}

void PathWatcher::deliver()
{
    QSet<int> changed;
    QSet<int> gone;
    {
        QMutexLocker lock(&m_lock);
        // Reset under the same lock as the swaps, so a notice arriving afterwards posts a new
        // deliver instead of waiting unseen in the sets.
        m_posted = false;
        changed.swap(m_changed);
        gone.swap(m_gone);
        if (std::exchange(m_overflowed, false))
            for (auto watch = m_watches.cbegin(); watch != m_watches.cend(); ++watch)
                changed.insert(watch.key());
    }
    // Copies, so slots that add or remove paths don't disturb the emitting loop; ids no longer in
    // m_watches are skipped.
    QList<Watch> told;
    for (const int id : std::as_const(changed))
        if (const auto watch = m_watches.constFind(id); watch != m_watches.cend())
            told << *watch;
    // What is gone is out of the lists before anyone is told, so an owner that watches again
    // from its slot watches the path's new file.
    for (const int id : std::as_const(gone)) {
        // After a move the kernel watch still follows the file, so it must be ended here; after
        // IN_IGNORED this call finds nothing.
        FolderWatch::remove(id);
        m_watches.remove(id);
    }
    // A slot may delete this watcher, so the loop checks before touching it again.
    const QPointer<PathWatcher> alive(this);
    for (const Watch& watch : std::as_const(told)) {
        if (!alive)
            return;
        if (watch.folder)
            emit directoryChanged(watch.path);
        else
            emit fileChanged(watch.path);
    }
}
