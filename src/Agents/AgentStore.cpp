#include "Agents/AgentStore.h"

#include "Agents/AgentSessionList.h"
#include "Agents/ClaudeRegistryWatch.h"
#include "Agents/ProcessScanner.h"
#include "Platform/Apps/AppWindows.h"
#include "Support/Paths.h"
#include "Support/SharedTick.h"

#include <QDir>
#include <QFile>
#include "Support/FolderWatch.h"
#include <QPointer>

#include <algorithm>
#include <sys/stat.h>

namespace {

constexpr double launchMaxAge = 6 * 3600;
constexpr double needsUserAlertAge = 30;
constexpr double unseenAge = 60;
constexpr double settleAge = 60; // waitingInput and done turn idle after this
constexpr double idleRemoveAge = 1800; // an idle session without a process leaves after this
constexpr double staleRemoveAge = 10800; // any session without a process leaves after this

double secondsBetween(const QDateTime& from, const QDateTime& to) { return from.msecsTo(to) / 1000.0; }

bool needsUser(AgentState state)
{
    return state == AgentState::needsApproval || state == AgentState::waitingInput;
}

} // namespace

AgentStore::AgentStore(QObject* parent)
    : QObject(parent)
    , m_model(new AgentSessionList(this))
{
}

AgentStore::~AgentStore() = default;

void AgentStore::setJump(JumpFunction jump) { m_jump = std::move(jump); }

void AgentStore::setProcessScan(ScanFunction scan) { m_scan = std::move(scan); }

void AgentStore::start()
{
    processEvents(launchMaxAge);
    watchEventsDir();
    // On the shared tick, with the other stores' checks: one wake-up of the loop for all of them.
    m_tick = std::make_unique<TickRide>([this] { tick(); });
    m_tick->start();
    tick();
}

void AgentStore::watchEventsDir()
{
    if (!QDir(Paths::events()).exists())
        return; // the tick stays the only reader until the folder appears
    if (!m_watcher) {
        m_watcher = new PathWatcher(this);
        connect(m_watcher, &PathWatcher::directoryChanged, this,
                [this] { processEvents(noLimit); });
    }
    if (m_watcher->directories().isEmpty())
        m_watcher->addPath(Paths::events());
}

void AgentStore::tick(const QDateTime& now)
{
    // The last scan's empty finding, if it waited for this tick.
    if (m_scanner)
        m_scanner->deliverHeld();
    if (!m_lookOnly)
        Paths::ensurePid();
    const bool watched = m_watcher && !m_watcher->directories().isEmpty();
    if (m_tick && !watched)
        watchEventsDir(); // the folder was missing at start, or was removed and made again
    // The watcher reads what arrives; the tick reads the spool again only when it changed since
    // (a write the watcher missed), or while names it couldn't delete stay there.
    if (!watched || !m_spoolRead || !m_undeletable.isEmpty() || folderStamp(Paths::events()) != m_spoolRead)
        processEvents(noLimit, now);
    prune(now);
    if (!m_lookOnly)
        sweepAnswers(now);
    publish();
    // Where the file system tells nothing of a registry written, the tick still does.
    if (m_claudeRegistries)
        m_claudeRegistries->follow(now);
    startScan();
}

std::optional<AgentStore::FolderStamp> AgentStore::folderStamp(const QString& path)
{
    struct stat info { };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return FolderStamp{quint64(info.st_dev), quint64(info.st_ino),
                       qint64(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
}

ClaudeRegistryWatch& AgentStore::claudeRegistries()
{
    if (!m_claudeRegistries)
        m_claudeRegistries = new ClaudeRegistryWatch(*this);
    return *m_claudeRegistries;
}

void AgentStore::startScan()
{
    if (m_scanning || !m_scan)
        return;
    m_scanning = true;
    m_scan([store = QPointer<AgentStore>(this)](const MergeFunction& merge) {
        if (!store)
            return;
        store->m_scanning = false;
        if (merge)
            merge(*store);
    });
}

void AgentStore::commit(AgentSession session, AgentState previous, const QDateTime& at, const QDateTime& now)
{
    if (session.state != previous) {
        session.stateSince = at;
        if (needsUser(session.state) && secondsBetween(at, now) < needsUserAlertAge)
            emit sessionNeedsUser(session);
    }
    m_dict.insert(session.id, session);
}

void AgentStore::prune(const QDateTime& now)
{
    const auto table = m_dict;
    for (AgentSession session : table) {
        const AgentState before = session.state;
        bool changed = false;
        if ((before == AgentState::waitingInput || before == AgentState::done)
            && secondsBetween(session.stateSince, now) > settleAge) {
            session.state = AgentState::idle;
            session.message = QStringLiteral("Waiting for your next prompt");
            changed = true;
        }
        // The hook stopped waiting and gave the question back to the agent's own prompt: an
        // answer from the card would reach nobody.
        // So did a hook that was stopped early: a shortened wait, the user interrupting the agent,
        // or the agent killing it.
        // An agent that is gone took its question with it, and its session ends.
        if (session.pending && session.pending->waiter && processGone(*session.pending->waiter)) {
            m_dict.remove(session.id);
            continue;
        }
        if (session.pending
            && (secondsBetween(session.pending->at, now) >= answerWait(session.kind)
                || unanswerable(*session.pending))) {
            session.pending.reset();
            changed = true;
        }
        const double age = secondsBetween(session.updated, now);
        if (!session.pid
            && (age > staleRemoveAge || (before == AgentState::idle && age > idleRemoveAge))) {
            m_dict.remove(session.id);
        } else if (changed) {
            m_dict.insert(session.id, session);
        }
    }
}

void AgentStore::publish()
{
    QList<AgentSession> sorted = m_dict.values();
    std::sort(sorted.begin(), sorted.end(), [](const AgentSession& a, const AgentSession& b) {
        if (a.state != b.state)
            return a.state < b.state;
        if (a.updated != b.updated)
            return a.updated > b.updated;
        return a.id < b.id; // a fixed order among equals, so nothing moves for nothing
    });
    if (sorted == m_model->sessions())
        return;
    m_model->setSessions(sorted);
    emit sessionsChanged();
}

const QList<AgentSession>& AgentStore::sessions() const { return m_model->sessions(); }

std::optional<AgentSession> AgentStore::session(const QString& id) const
{
    const auto it = m_dict.constFind(id);
    if (it == m_dict.constEnd())
        return std::nullopt;
    return *it;
}

QList<AgentSession> AgentStore::needingUser() const
{
    QList<AgentSession> list;
    for (const AgentSession& s : sessions())
        if (needsUser(s.state))
            list.append(s);
    return list;
}

QList<AgentSession> AgentStore::working() const
{
    QList<AgentSession> list;
    for (const AgentSession& s : sessions())
        if (s.state == AgentState::working)
            list.append(s);
    return list;
}

QList<AgentSession> AgentStore::unseenDone(const QDateTime& now) const
{
    QList<AgentSession> list;
    for (const AgentSession& s : sessions())
        if (s.state == AgentState::done && !s.seen && secondsBetween(s.stateSince, now) < unseenAge)
            list.append(s);
    return list;
}

QList<AgentSession> AgentStore::unseenDoneNow() const { return unseenDone(); }

void AgentStore::markSeen()
{
    bool changed = false;
    for (AgentSession& s : m_dict)
        if (s.state == AgentState::done && !s.seen) {
            s.seen = true;
            changed = true;
        }
    if (changed)
        publish();
}

void AgentStore::dismiss(const AgentSession& session)
{
    if (session.pid)
        m_dismissed.insert(session.id);
    m_dict.remove(session.id);
    publish();
}

void AgentStore::jump(const AgentSession& session)
{
    if (m_jump)
        m_jump(session);
    else
        systemJump(session);
}
