// Which thread a Codex session in a terminal works on, when a shared app-server, not the
// session's own process, holds its rollout open.
#include "Agents/ProcessScanner.h"

#include "Agents/AgentText.h"
#include "Support/Paths.h"
#include "Usage/CodexThreads.h"

#include <QFileInfo>

#include <algorithm>
#include <limits>

namespace {

// The kernel dates a process to the boot time's second, Codex its thread to the millisecond.
constexpr qint64 startSlackMs = 2000;

struct Candidate {
    QString path;
    QString id;
    QString cwd;
    qint64 createdMs = 0;
    qint64 modifiedMs = 0;
    std::optional<QString> title;
    std::optional<QString> branch;
    qint32 server = 0;
    bool claimed = false;
};

} // namespace

std::optional<qint64> ProcessScanner::codexThreadStart(const QString& threadId)
{
    const QString hex = QString(threadId).remove(u'-');
    if (hex.size() != 32 || hex.at(12) != u'7')
        return std::nullopt;
    bool ok = false;
    const qint64 msecs = hex.left(12).toLongLong(&ok, 16);
    return ok ? std::optional(msecs) : std::nullopt;
}

void ProcessScanner::resolveCodex(QList<Item>& items, QList<CodexWaiting> waiting, const Served& served,
                                  QSet<QString>& taken, const QDateTime& now)
{
    if (waiting.isEmpty())
        return;
    QList<Candidate> candidates;
    if (!served.isEmpty()) {
        const QString home = Paths::codexHome();
        QHash<QString, CodexThreads::Thread> known;
        for (const CodexThreads::Thread& thread : CodexThreads::recent(home))
            known.insert(thread.id, thread);
        const QHash<QString, QString> names = CodexThreads::names(home);
        for (auto it = served.cbegin(); it != served.cend(); ++it) {
            if (taken.contains(it.key()))
                continue;
            Candidate c;
            c.path = it.key();
            c.id = codexSessionId(c.path);
            c.server = it.value();
            const QFileInfo info(c.path);
            c.modifiedMs = info.lastModified().toMSecsSinceEpoch();
            if (const auto thread = known.constFind(c.id); thread != known.cend()) {
                c.cwd = thread->cwd;
                c.createdMs = thread->createdMs;
                c.title = thread->title;
                c.branch = thread->branch;
            }
            if (const auto name = names.constFind(c.id); name != names.cend())
                c.title = *name;
            if (c.cwd.isEmpty())
                c.cwd = codexCwd(c.path).value_or(QString());
            if (c.createdMs <= 0)
                c.createdMs = codexThreadStart(c.id).value_or(info.birthTime().toMSecsSinceEpoch());
            candidates.append(c);
        }
        std::sort(candidates.begin(), candidates.end(),
                  [](const Candidate& a, const Candidate& b) { return a.createdMs < b.createdMs; });
    }

    // A session's thread is the one of its folder started last between the session's start and
    // the next session's start there: a session that has no thread yet (Codex may start it at
    // the first prompt) then takes none of a later session's.
    std::sort(waiting.begin(), waiting.end(),
              [](const CodexWaiting& a, const CodexWaiting& b) { return a.startedMs < b.startedMs; });
    QHash<qsizetype, Candidate*> chosen;
    for (qsizetype i = 0; i < waiting.size(); ++i) {
        const CodexWaiting& w = waiting.at(i);
        if (w.startedMs <= 0)
            continue;
        const QString& cwd = items.at(w.index).cwd;
        qint64 until = std::numeric_limits<qint64>::max();
        for (qsizetype j = i + 1; j < waiting.size(); ++j)
            if (items.at(waiting.at(j).index).cwd == cwd) {
                until = waiting.at(j).startedMs - startSlackMs;
                break;
            }
        Candidate* latest = nullptr;
        for (Candidate& c : candidates)
            if (!c.claimed && c.cwd == cwd && c.createdMs >= w.startedMs - startSlackMs && c.createdMs < until)
                latest = &c; // sorted by start: the last that fits is the latest
        if (latest) {
            latest->claimed = true;
            chosen.insert(w.index, latest);
        }
    }
    // A resumed thread was started before its session: the one of the folder changed last.
    for (const CodexWaiting& w : std::as_const(waiting)) {
        if (chosen.contains(w.index))
            continue;
        Candidate* latest = nullptr;
        for (Candidate& c : candidates)
            if (!c.claimed && c.cwd == items.at(w.index).cwd && (!latest || c.modifiedMs > latest->modifiedMs))
                latest = &c;
        if (latest) {
            latest->claimed = true;
            chosen.insert(w.index, latest);
        }
    }

    std::optional<QHash<QString, qint64>> turns;
    for (const CodexWaiting& w : std::as_const(waiting)) {
        Item& item = items[w.index];
        qint32 server = 0;
        std::optional<QString> title;
        if (const Candidate* c = chosen.value(w.index)) {
            item.transcript = c->path;
            item.sessionId = c->id;
            server = c->server;
            if (c->title)
                title = AgentText::cleanCut(*c->title, ProcessScanner::titleLength);
            if (!item.branch)
                item.branch = c->branch;
        } else if (served.isEmpty()) {
            // No app-server serves this home: an older Codex, which writes its rollout without
            // holding it. Where one does, it holds every live session's rollout, so any other
            // is a past one.
            item.transcript = newestCodexRollout(item.cwd, taken, now);
            if (item.transcript)
                item.sessionId = codexSessionId(*item.transcript);
        }
        if (!item.transcript)
            continue;
        taken.insert(*item.transcript);
        const QFileInfo info(*item.transcript);
        if (info.exists() && info.lastModified().isValid())
            item.modified = info.lastModified().toUTC();
        const auto fromRollout = this->title(*item.transcript, item.kind);
        item.title = title ? title : fromRollout;
        cachedActivity(item, server);
        if (!item.sessionId)
            continue;
        if (!turns)
            turns = CodexThreads::turnsInProgress(Paths::codexHome());
        if (const auto turn = turns->constFind(*item.sessionId); turn != turns->cend())
            inTurn(item, *turn);
    }
}

void ProcessScanner::inTurn(Item& item, qint64 startedMs)
{
    // Codex records a turn as started before its rollout says anything of it, and the rollout
    // may still end with the turn before it: while the rollout says nothing newer than the
    // turn's start, the session works on that turn. Codex dates the turn to the second.
    using Kind = Activity::Kind;
    const bool quiet = !item.activity || item.activity->kind == Kind::finished || item.activity->kind == Kind::interrupted;
    if (!quiet || (item.activityAt && startedMs + 1000 <= item.activityAt->toMSecsSinceEpoch()))
        return;
    item.activity = Activity::of(Kind::thinking);
    if (startedMs > 0)
        item.activityAt = QDateTime::fromMSecsSinceEpoch(startedMs, Qt::UTC);
}
