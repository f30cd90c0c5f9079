/*
 * Turns the items of a process scan into rows of the store's session table. For an item that isn't
 * dismissed, merge settles on an id, moves a row kept under the process's provisional key to that
 * id, copies in the process facts and lets follow decide whether the transcript or the hooks set
 * the state. Rows whose process the scan no longer shows are dropped afterwards, and the table is
 * published once at the end. The public follow takes the same path for a single item but leaves
 * publishing to its caller.
 */
#include "Agents/ProcessMerge.h"

#include "Agents/AgentStore.h"
#include "Agents/ClaudeRegistryWatch.h"
#include "Agents/FocusRunner.h"
#include "Platform/System/Processes.h"
#include "Support/AtomicFile.h"
#include "Support/Fmt.h"
#include "Support/Paths.h"

#include <QFile>

namespace {

// Ages in seconds, measured from an item's last activity to now.
constexpr double writingAge = 5;
constexpr double doneAge = 60;
constexpr double silentAge = 1800;
constexpr qsizetype hostCacheLimit = 400;

// The provisional id of a process whose session is unknown, e.g. "codex-pid:4711". It doesn't
// start with "codex:", so idFor's folder match can't mistake such a row for a reported session.
QString processKey(const ProcessScanner::Item& item)
{
    return raw(item.kind) + QStringLiteral("-pid:") + QString::number(item.pid);
}

// 1999 ms ago gives "1", and a date half a second ahead gives "0".
QString wholeSecondsAgo(const std::optional<QDateTime>& date, const QDateTime& now)
{
    // Cut toward zero, as an integer division of milliseconds does.
    return date ? QString::number(date->msecsTo(now) / 1000) : QStringLiteral("-1");
}

} // namespace

QString ProcessMerge::debugLine(const ProcessScanner::Item& item, const QDateTime& now)
{
    return raw(item.kind) + QStringLiteral(" pid=") + QString::number(item.pid) + QStringLiteral(" sid=")
        + (item.sessionId ? item.sessionId->left(8) : QStringLiteral("nil")) + QStringLiteral(" mtimeAgo=")
        + wholeSecondsAgo(item.modified, now) + QStringLiteral("s entryAgo=") + wholeSecondsAgo(item.activityAt, now)
        + QStringLiteral("s activity=") + (item.activity ? item.activity->describe() : QStringLiteral("nil"))
        + QStringLiteral(" host=") + item.hostBundleId.value_or(QStringLiteral("nil")) + QStringLiteral(" focus=")
        + (item.focus ? FocusRunner::describe(*item.focus) : QStringLiteral("nil"));
}

void ProcessMerge::writeDebug(const QList<ProcessScanner::Item>& items, const QDateTime& now)
{
    // The marker file is looked up at each merge, so the dump can be switched on and off while the
    // app runs.
    if (!QFile::exists(Paths::root() + QStringLiteral("/debug-agents")))
        return;
    QStringList lines;
    for (const auto& item : items)
        lines.append(debugLine(item, now));
    AtomicFile::write(Paths::root() + QStringLiteral("/debug-agents.txt"), lines.join(u'\n').toUtf8());
}

// Tries the surest match first: the item's own session id, then a row with the same kind and pid,
// then for Codex the folder, and last the provisional key.
QString ProcessMerge::idFor(const AgentStore& store, const ProcessScanner::Item& item, const QString& key,
                            const QSet<QString>& claimed)
{
    if (item.sessionId)
        return raw(item.kind) + u':' + *item.sessionId;
    // The row under the key itself is skipped: returning it here would end the search before the
    // folder match below is tried.
    for (const AgentSession& session : store.m_dict)
        if (session.kind == item.kind && session.pid == item.pid && session.id != key)
            return session.id;
    // Codex reports from the app-server it shares between sessions (its hooks run there, and
    // its notifications name no process), so a session it reported has no process: the
    // terminal's Codex whose thread the scan couldn't tell is the one in the same folder.
    if (item.kind == AgentKind::codex && !item.cwd.isEmpty())
        for (const AgentSession& session : store.m_dict)
            if (session.kind == AgentKind::codex && !session.pid && session.cwd == item.cwd
                && session.id.startsWith(QLatin1String("codex:")) && !claimed.contains(session.id))
                return session.id;
    return key;
}

void ProcessMerge::rekey(AgentStore& store, const QString& id, const QString& key, const ProcessScanner::Item& item)
{
    // The provisional row leaves the table even when a row under the new id exists, which then
    // stays as it is; otherwise one process would show twice. An empty id means there was no
    // provisional row to move.
    const auto old = store.m_dict.take(key);
    if (store.m_dict.contains(id) || old.id.isEmpty())
        return;
    // A session first seen without its session id keeps its history under the new id.
    AgentSession moved = old;
    moved.id = id;
    if (item.sessionId)
        moved.sessionId = *item.sessionId;
    // Process facts don't move along: merge sets pid, branch and focus from the item right after,
    // and title and host name where it has them.
    moved.seen = false;
    moved.pid.reset();
    moved.title.reset();
    moved.branch.reset();
    moved.hostName.reset();
    moved.focus.reset();
    moved.pending.reset();
    store.m_dict.insert(id, moved);
}

AgentSession ProcessMerge::created(const QString& id, const ProcessScanner::Item& item, const QDateTime& now)
{
    // The row is dated by the last activity, else by the transcript's change, and by now only when
    // neither is known.
    const QDateTime at = item.activityAt ? *item.activityAt : item.modified ? *item.modified
                                                                            : now;
    // Without a session id, "pid 4711" takes its place.
    AgentSession session = AgentSession::created(
        item.kind, item.sessionId ? *item.sessionId : QStringLiteral("pid ") + QString::number(item.pid), at);
    session.id = id;
    session.cwd = item.cwd;
    session.state = AgentState::idle;
    session.message = QStringLiteral("Waiting for a prompt");
    session.updated = at;
    session.stateSince = at;
    return session;
}

void ProcessMerge::deriveState(AgentStore& store, AgentSession session, const ProcessScanner::Item& item,
                               const QDateTime& at, const QDateTime& now)
{
    using Kind = ProcessScanner::Activity::Kind;
    const AgentState before = session.state;
    // Negative when the activity is dated ahead of now, which then counts as fresh.
    const double age = at.msecsTo(now) / 1000.0;
    AgentState state = AgentState::idle;
    QString message = QStringLiteral("Waiting for a prompt");
    if (item.activity) {
        switch (item.activity->kind) {
        case Kind::tool:
            state = AgentState::working;
            message = QStringLiteral("Running ") + item.activity->detail;
            break;
        case Kind::approval:
            state = AgentState::needsApproval;
            message = QStringLiteral("Wants to run ") + item.activity->detail;
            break;
        case Kind::thinking:
            state = AgentState::working;
            message = QStringLiteral("Thinking…");
            break;
        case Kind::replied:
        case Kind::finished:
            // A reply 3 s old reads as still being written, at 30 s as done, at 90 s as idle. A
            // finished turn skips the first step and is done at once.
            if (item.activity->kind == Kind::replied && age < writingAge) {
                state = AgentState::working;
                message = QStringLiteral("Writing…");
            } else if (age < doneAge) {
                state = AgentState::done;
                message = QStringLiteral("Finished. Your turn.");
            } else {
                message = QStringLiteral("Waiting for your next prompt");
            }
            break;
        case Kind::interrupted:
            message = QStringLiteral("Interrupted");
            break;
        }
    }
    // Only the change to done makes the row unseen; later scans that find it still done leave the
    // user's mark alone.
    if (state == AgentState::done && before != AgentState::done)
        session.seen = false;
    // Only work goes stale: a tool call 31 minutes old (1860 s) turns idle, while an approval
    // waits however old it is.
    if (state == AgentState::working && age > silentAge) {
        state = AgentState::idle;
        message = QStringLiteral("No activity since ")
            + Fmt::date(at.toLocalTime(), Fmt::DateStyle::none, Fmt::DateStyle::shortStyle);
    }
    session.state = state;
    session.message = message;
    session.updated = at;
    // The session already carries its new state, so the old one is passed separately.
    store.commit(session, before, at, now);
}

bool ProcessMerge::follow(AgentStore& store, AgentSession session, const ProcessScanner::Item& item, const QDateTime& now)
{
    const std::optional<QDateTime> at = item.activityAt ? item.activityAt : item.modified;
    // Claude Code's registry says at once whether it asks, which its hooks may tell late or
    // never (a question answered in its terminal): it leads a question that no card waits on.
    if (session.viaHooks && at && item.asking && !session.pending
        && *item.asking != (session.state == AgentState::needsApproval)) {
        // For example, the registry says it asks while the hooks left the row working, or it no
        // longer asks while the row still needs approval.
        deriveState(store, session, item, *at, now);
        return true;
    }
    if (session.viaHooks || !at)
        return false; // hooks own the state of their sessions
    deriveState(store, session, item, *at, now);
    return true;
}

bool ProcessMerge::follow(AgentStore& store, const ProcessScanner::Item& item, const QDateTime& now)
{
    if (!item.sessionId)
        return false;
    const QString id = raw(item.kind) + u':' + *item.sessionId;
    const auto it = store.m_dict.constFind(id);
    // A row held for another process, or for none, is left alone, as is a dismissed one.
    if (it == store.m_dict.constEnd() || it->pid != item.pid || store.m_dismissed.contains(id))
        return false;
    return follow(store, *it, item, now);
}

void ProcessMerge::merge(AgentStore& store, QList<ProcessScanner::Item> items, const QDateTime& now)
{
    // A scan held up for long read registries that may have said more since: what they say now
    // leads, so that a row the registry watch moved on doesn't step back.
    for (ProcessScanner::Item& item : items)
        ProcessScanner::rereadClaudeRegistry(item, now);
    store.claudeRegistries().scanned(items);
    writeDebug(items, now);
    // The named sessions are collected before any item is matched, so a Codex without an id can't
    // take by its folder a session that a later item names.
    QSet<QString> seenIds;
    for (const ProcessScanner::Item& item : items)
        if (item.sessionId)
            seenIds.insert(raw(item.kind) + u':' + *item.sessionId);
    for (const ProcessScanner::Item& item : items) {
        const QString key = processKey(item);
        const QString id = idFor(store, item, key, seenIds);
        // Added before the dismissed check, so a dismissed session that still runs stays dismissed
        // at the end of the merge. It also keeps two nameless Codex processes in one folder from
        // taking the same row.
        seenIds.insert(id);
        if (store.m_dismissed.contains(id))
            continue;
        if (id != key)
            rekey(store, id, key, item);
        AgentSession session = store.m_dict.contains(id) ? store.m_dict.value(id) : created(id, item, now);
        session.pid = item.pid;
        if (!item.cwd.isEmpty())
            session.cwd = item.cwd;
        // A scan reads titles from transcripts; an agent that reports its own (OpenCode's plug-in
        // sends the session's) keeps it where the scan finds none.
        if (item.title || !session.viaHooks)
            session.title = item.title;
        session.branch = item.branch;
        const AgentStore::Host host = store.host(item.ancestors, item.hostBundleId);
        // A host that can't be told this time leaves the last known one in place.
        if (host.bundle)
            session.bundleId = host.bundle;
        if (host.name)
            session.hostName = host.name;
        session.focus = item.focus;
        // When the state was derived, the session has already gone to the store through commit;
        // otherwise its new facts are stored here.
        if (!follow(store, session, item, now))
            store.m_dict.insert(id, session);
    }

    // The loop walks a copy because it removes rows from the table itself.
    const auto table = store.m_dict;
    for (const AgentSession& session : table) {
        // A row without a pid has no process to be judged by, so it is not ended here.
        if (!session.pid || seenIds.contains(session.id))
            continue;
        // A session reported by hooks outlives a scan that didn't list it, as long as its process
        // runs.
        if (session.viaHooks && Processes::alive(*session.pid))
            continue;
        store.m_dict.remove(session.id);
    }
    // A dismissal lasts while scans still find the session; once one doesn't, it is forgotten and
    // the session may show again.
    store.m_dismissed.intersect(seenIds);
    if (store.m_hostCache.size() > hostCacheLimit)
        store.m_hostCache.clear();
    store.publish();
}
