#include "Agents/ProcessScanner.h"

#include "Platform/System/Processes.h"
#include "Support/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <QSet>

#include <algorithm>
#include <unistd.h>
#include <utility>

namespace {

const QStringList openCodeSubcommands{"run", "serve", "web", "acp", "mcp", "auth", "models", "upgrade",
                                      "export", "import", "stats", "github", "agent", "debug", "attach"};
const QStringList terminalExclusions{"-p", "--print", "mcp", "exec", "app-server", "--version"};
const QStringList hostedClaudeExclusions{"-p", "--print", "--version", "mcp"};
const QStringList claudeSessionOptions{"--session-id", "--resume", "-r"};
const QStringList openCodeSessionOptions{"--session", "-s"};
const QStringList scriptRunners{"node", "nodejs", "bun"};

constexpr double recentRollout = 10800; // a hosted Codex rollout counts while this fresh
constexpr qint64 settledAge = 10; // seconds a process is read whole before it may be passed over
constexpr quint64 recheckTurns = 10; // one in a terminal is read again once in this many scans
constexpr quint64 listingTurns = 10; // /proc is listed at least once in this many scans
// New ids are read one by one while there are at most this many, or one in this many of the
// processes listed when that is more: a listing costs about what reading a sixteenth of its
// entries one by one does (each a stat and a read, where a listing hands the kernel's whole
// table over in a few calls). A busy machine (a build) hands out hundreds of ids a scan, nearly
// all gone or threads by then.
constexpr quint64 probeSpan = 64;
constexpr quint64 probeShare = 16;

QString fileName(const QString& path) { return path.section(u'/', -1); }

bool containsAny(const QStringList& args, const QStringList& words)
{
    for (const QString& arg : args)
        if (words.contains(arg))
            return true;
    return false;
}

std::optional<QDateTime> modificationDate(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return std::nullopt;
    const QDateTime date = info.lastModified();
    return date.isValid() ? std::optional(date.toUTC()) : std::nullopt;
}

bool isRollout(const QString& path)
{
    return path.contains(QLatin1String("/sessions/")) && path.endsWith(QLatin1String(".jsonl"));
}

// An agent installed as a Node package runs as "node <script>": the script names the agent.
std::optional<AgentKind> scriptKind(const QString& script)
{
    const QString name = fileName(script);
    if (name == QLatin1String("claude") || script.contains(QLatin1String("/@anthropic-ai/claude-code/")))
        return AgentKind::claude;
    if (name == QLatin1String("codex") || script.contains(QLatin1String("/@openai/codex/")))
        return AgentKind::codex;
    if (name == QLatin1String("opencode") || script.contains(QLatin1String("/opencode-ai/")))
        return AgentKind::opencode;
    return std::nullopt;
}

bool isCodex(qint32 pid, QStringList& args)
{
    args = Processes::arguments(pid);
    return ProcessScanner::kindOf(Processes::executablePath(pid), args) == AgentKind::codex;
}

// A launcher (the npm package's Node script) whose child is the Codex that does the work. A
// Codex whose child is the app-server it started for its home is the session itself.
bool launchesCodex(qint32 pid)
{
    for (const qint32 child : Processes::children(pid)) {
        QStringList args;
        if (isCodex(child, args) && !args.contains(QStringLiteral("app-server")))
            return true;
    }
    return false;
}

// An app-server that a Codex session started: it serves the sessions in terminals, each of
// which is a row of its own, even where an editor's terminal runs them.
bool startedByCodex(const QList<qint32>& ancestors)
{
    for (const qint32 pid : ancestors) {
        QStringList args;
        if (isCodex(pid, args))
            return true;
    }
    return false;
}

} // namespace

const QStringList ProcessScanner::envAllowlist{
    "TERM_PROGRAM",
    "__CFBundleIdentifier",
    "CMUX_BUNDLE_ID",
    "CMUX_WORKSPACE_ID",
    "CMUX_SURFACE_ID",
    "CMUX_PANEL_ID",
    "CMUX_BUNDLED_CLI_PATH",
    "ORCA_TERMINAL_HANDLE",
    "ORCA_CLI_BIN_DIR",
    "HALVANE_STUDIO",
    "WINDOWID",
};

ProcessScanner::ProcessScanner(QObject* parent)
    : QObject(parent)
{
    m_queue.setMaxThreadCount(1);
    m_queue.setObjectName(QStringLiteral("halvane.processes"));
}

ProcessScanner::~ProcessScanner() { m_queue.waitForDone(); }

void ProcessScanner::scan(Completion completion, bool mayHoldEmpty)
{
    m_queue.start([this, completion = std::move(completion), mayHoldEmpty] {
        const QList<Item> items = scanNow();
        if (mayHoldEmpty && items.isEmpty()) {
            const QMutexLocker lock(&m_heldLock);
            m_held = completion;
            return;
        }
        // Delivered on this object's thread; dropped when the scanner is gone by then.
        QMetaObject::invokeMethod(
            this, [completion, items] { completion(items); }, Qt::QueuedConnection);
    });
}

bool ProcessScanner::deliverHeld()
{
    Completion held;
    {
        const QMutexLocker lock(&m_heldLock);
        held = std::exchange(m_held, nullptr);
    }
    if (!held)
        return false;
    held({});
    return true;
}

bool ProcessScanner::mayBeAgent(const QString& exe, const QByteArray& commandLine)
{
    const QString exeName = fileName(exe);
    static const QStringList names{"claude", "codex", "opencode", "opencode.exe"};
    if (names.contains(exeName) || scriptRunners.contains(exeName) || exeName.startsWith(QLatin1String("codex-"))
        || exe.contains(QLatin1String("/claude/versions/")))
        return true;
    // The first argument's last path component, compared as bytes.
    QByteArrayView first(commandLine.constData(), qstrnlen(commandLine.constData(), size_t(commandLine.size())));
    if (const qsizetype slash = first.lastIndexOf('/'); slash >= 0)
        first = first.sliced(slash + 1);
    return first == "claude" || first == "codex" || first == "opencode";
}

std::optional<AgentKind> ProcessScanner::kindOf(const QString& exe, QStringList& args)
{
    const QString exeName = fileName(exe);
    QString argName = args.isEmpty() ? QString() : fileName(args.first());
    if (scriptRunners.contains(exeName) && args.size() >= 2) {
        if (const auto kind = scriptKind(args.at(1))) {
            args.removeFirst(); // the script stands where the agent's own executable would
            argName = raw(*kind);
        }
    }
    if (exeName == QLatin1String("claude") || argName == QLatin1String("claude")
        || exe.contains(QLatin1String("/claude/versions/")))
        return AgentKind::claude;
    if (exeName == QLatin1String("codex") || argName == QLatin1String("codex")
        || (exeName.startsWith(QLatin1String("codex-")) && exe.contains(QLatin1String("/@openai/codex/"))))
        return AgentKind::codex;
    if (exeName == QLatin1String("opencode") || exeName == QLatin1String("opencode.exe")
        || argName == QLatin1String("opencode")) {
        if (args.size() >= 2 && openCodeSubcommands.contains(args.at(1)))
            return std::nullopt;
        return AgentKind::opencode;
    }
    return std::nullopt;
}

std::optional<QString> ProcessScanner::argValue(const QStringList& args, const QStringList& names)
{
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        if (names.contains(arg) && i + 1 < args.size() && !args.at(i + 1).startsWith(u'-'))
            return args.at(i + 1);
        for (const QString& name : names)
            if (arg.startsWith(name + u'='))
                return arg.mid(name.size() + 1);
    }
    return std::nullopt;
}

ProcessScanner::ClaudeRegistry ProcessScanner::registryForClaude(qint32 pid, const QStringList& args) const
{
    ClaudeRegistry registry = claudeRegistry(pid);
    if (!registry.sessionId)
        registry.sessionId = argValue(args, claudeSessionOptions);
    return registry;
}

void ProcessScanner::cachedActivity(Item& item, qint32 server, const ClaudeRegistry& registry)
{
    if (item.transcript && item.modified) {
        const auto it = m_activityCache.constFind(*item.transcript);
        if (it != m_activityCache.constEnd() && it->mtime == *item.modified) {
            item.activity = it->activity;
            item.activityAt = it->at;
        } else {
            const auto [activity, at] = lastActivity(*item.transcript, item.kind);
            m_activityCache.insert(*item.transcript, {*item.modified, activity, at});
            item.activity = activity;
            item.activityAt = at;
        }
    }
    // The file stays the same while Codex waits for an approval: its process decides each time.
    if (item.kind == AgentKind::codex && item.transcript && item.modified)
        item.activity = settleCall(item.activity, item.activityAt, item.pid, server, item.cwd);
    if (item.kind == AgentKind::claude) {
        item.logged = item.activity;
        item.loggedAt = item.activityAt;
        followClaudeRegistry(item, registry);
    }
}

void ProcessScanner::followClaudeRegistry(Item& item, const ClaudeRegistry& registry, const QDateTime& now)
{
    const std::optional<Activity> shown = item.activity; // what the registry read before said
    item.registry = registry;
    item.asking = registry.asking;
    item.activity = item.logged;
    item.activityAt = item.loggedAt;
    if (!item.transcript || !item.modified) {
        // Claude Code writes its first transcript lines after it asks; its registry says it at
        // once, and until the transcript is read, each status follows the one before.
        if ((item.activity = followClaudeStatus(shown, registry)))
            item.activityAt = registry.written;
        return;
    }
    const auto settled = settleClaude(item.logged, item.loggedAt, item.pid, registry.asking, now);
    item.activity = followClaudeStatus(settled, registry);
    // A status that says more than the transcript dates the row when it is newer.
    if (item.activity != settled && registry.written && (!item.loggedAt || *registry.written > *item.loggedAt))
        item.activityAt = registry.written;
}

bool ProcessScanner::rereadClaudeRegistry(Item& item, const QDateTime& now)
{
    if (item.kind != AgentKind::claude || !item.registry.status || item.pid < 1)
        return false;
    const ClaudeRegistry fresh = claudeRegistry(item.pid);
    if (fresh == item.registry || !fresh.status || fresh.sessionId != item.registry.sessionId)
        return false;
    followClaudeRegistry(item, fresh, now);
    return true;
}

void ProcessScanner::updateListing(quint64 turn)
{
    // Listing /proc is most of a later scan's cost on a desktop of a thousand processes. While
    // no process has started, the last listing still holds every process: one that has gone
    // since reads as nothing in the scan and is dropped like one gone between listing and
    // reading. The count is read before the newest id: a start counted is then one whose id
    // is at most that newest id.
    const std::optional<quint64> forks = m_forkCount();
    if (forks && forks == m_listedForks && !m_listing.isEmpty() && turn % listingTurns != 0)
        return;
    const std::optional<qint32> newest = Processes::newestPid();
    // After a few starts (the app's own widget scripts start some every few seconds), only the
    // ids handed out since are read: the ids run upwards, and fewer starts than ids in the
    // span rule out a wrap in between.
    const quint64 span = std::max(probeSpan, quint64(m_listing.size()) / probeShare);
    const bool fewStarted = forks && m_listedForks && *forks > *m_listedForks && newest && m_listedNewest
        && *newest >= *m_listedNewest && *forks - *m_listedForks <= span && quint64(*newest - *m_listedNewest) <= span;
    if (m_listing.isEmpty() || turn % listingTurns == 0 || !fewStarted) {
        m_listing = Processes::list();
        m_unanswered.clear();
    } else {
        QList<qint32> ids = std::exchange(m_unanswered, {});
        for (qint32 pid = *m_listedNewest + 1; pid <= *newest; ++pid)
            ids.append(pid);
        for (const qint32 pid : std::as_const(ids)) {
            const auto entry = Processes::listed(pid);
            if (!entry) {
                if (pid > *m_listedNewest)
                    m_unanswered.append(pid);
                continue;
            }
            const auto at = std::lower_bound(m_listing.begin(), m_listing.end(), pid,
                                             [](const Processes::Listed& e, qint32 id) { return e.pid < id; });
            if (at != m_listing.end() && at->pid == pid)
                at->serial = entry->serial; // the id names another process now
            else
                m_listing.insert(at, *entry);
        }
    }
    m_listedForks = forks;
    m_listedNewest = newest;
}

QList<ProcessScanner::Item> ProcessScanner::scanNow(const QDateTime& now)
{
    const uid_t me = ::getuid();
    QList<Item> items;
    QSet<QString> codexTaken; // rollouts already given to a Codex process of this scan
    QList<CodexWaiting> codexWaiting;
    QList<qsizetype> claudeUnnamed; // Claude Code processes in a terminal that named no session
    Served served; // those of this Codex home: a server of another home serves other sessions
    // As the kernel names the open files: with links resolved.
    const QString codexHome = QFileInfo(Paths::codexHome()).canonicalFilePath();
    const QString codexSessions = (codexHome.isEmpty() ? Paths::codexHome() : codexHome) + QStringLiteral("/sessions/");
    const quint64 turn = m_scans++;
    const qint64 seconds = now.toSecsSinceEpoch();
    const QHash<qint32, PassedOver> before = std::exchange(m_passedOver, {});
    m_passedOver.reserve(before.size());
    updateListing(turn);
    for (const auto& [pid, serial] : std::as_const(m_listing)) {
        if (pid < 1)
            continue;
        // A new serial under a known pid is another process that took the pid over.
        const auto known = before.constFind(pid);
        const bool same = known != before.constEnd() && known->serial == serial;
        const qint64 since = same ? known->since : seconds;
        const bool settled = same && seconds - since >= settledAge;
        if (settled && (!known->inTerminal || (quint64(pid) + turn) % recheckTurns != 0)) {
            m_passedOver.insert(pid, *known);
            continue;
        }
        // A process of this user in a terminal may run an agent long after it started (a shell
        // told to `exec claude`): it is read again in turn. Nothing else can become an agent
        // without starting a new process.
        const auto passOver = [&](bool mine) {
            bool inTerminal = false;
            if (settled)
                inTerminal = known->inTerminal;
            else if (const auto info = mine ? Processes::info(pid) : std::nullopt)
                inTerminal = info->tty != 0 && info->tty != 0xFFFFFFFFu;
            m_passedOver.insert(pid, {serial, since, inTerminal});
        };
        if (Processes::owner(pid) != me) {
            passOver(false);
            continue;
        }
        const QString exe = Processes::executablePath(pid);
        if (exe.isEmpty()) {
            // A kernel thread or a zombie: neither runs a program again. Gone, it is dropped
            // at the next listing.
            passOver(true);
            continue;
        }
        const QByteArray commandLine = Processes::commandLine(pid);
        // Empty for a zombie, and for a process caught inside exec: its executable is already
        // the new one while its arguments and environment are not yet in place. Such a
        // process would read as an agent without its variables; the next scan sees it whole.
        if (commandLine.isEmpty())
            continue;
        if (!mayBeAgent(exe, commandLine)) {
            passOver(true); // most processes: decided without building their argument list
            continue;
        }
        QStringList args = Processes::splitArguments(commandLine);
        const auto kind = kindOf(exe, args);
        if (!kind)
            continue;
        const auto info = Processes::info(pid);
        if (!info || info->uid != me)
            continue;
        const QHash<QString, QString> env = Processes::environment(pid, envAllowlist);
        if (env.contains(QStringLiteral("HALVANE_STUDIO")))
            continue;
        const QList<qint32> ancestors = Processes::ancestors(info->parent);
        const bool hasTerminal = info->tty != 0 && info->tty != 0xFFFFFFFFu;

        if (*kind == AgentKind::codex && args.contains(QStringLiteral("app-server"))) {
            // Never a row itself: an editor's server stands for the sessions it holds, and the
            // server shared by the terminal sessions of a home tells which rollouts are live.
            if (!hasTerminal && hasAppAncestor(ancestors) && !startedByCodex(ancestors)) {
                items += appHostedCodex(pid, ancestors, now);
            } else {
                for (const QString& path : Processes::openFiles(pid))
                    if (isRollout(path) && path.startsWith(codexSessions))
                        served.insert(path, pid);
            }
            continue;
        }
        if (!hasTerminal) {
            if (!hasAppAncestor(ancestors))
                continue;
            if (*kind == AgentKind::claude && !containsAny(args, hostedClaudeExclusions))
                if (auto item = appHostedClaude(pid, args, ancestors))
                    items.append(*item);
            continue;
        }

        if (containsAny(args, terminalExclusions))
            continue;
        Item item;
        item.kind = *kind;
        item.pid = pid;
        item.cwd = Processes::cwd(pid).value_or(QString());
        item.ancestors = ancestors;
        ClaudeRegistry registry;
        switch (*kind) {
        case AgentKind::claude: {
            registry = registryForClaude(pid, args);
            item.sessionId = registry.sessionId;
            if (item.sessionId)
                item.transcript = claudeTranscript(*item.sessionId);
            else if (!item.cwd.isEmpty())
                claudeUnnamed.append(items.size());
            break;
        }
        case AgentKind::codex:
            for (const QString& path : Processes::openFiles(pid)) {
                if (isRollout(path)) {
                    item.transcript = path;
                    break;
                }
            }
            if (!item.transcript && !item.cwd.isEmpty() && !launchesCodex(pid)) {
                const auto started = Processes::startTime(pid);
                codexWaiting.append({items.size(), started ? started->toMSecsSinceEpoch() : 0});
            }
            if (item.transcript) {
                item.sessionId = codexSessionId(*item.transcript);
                codexTaken.insert(*item.transcript);
            }
            break;
        default:
            item.sessionId = argValue(args, openCodeSessionOptions);
            break;
        }
        if (item.transcript) {
            item.modified = modificationDate(*item.transcript);
            item.title = title(*item.transcript, item.kind);
        }
        cachedActivity(item, 0, registry);
        std::tie(item.hostBundleId, item.focus) = host(env, Processes::deviceName(info->tty));
        item.branch = gitBranch(item.cwd);
        items.append(item);
    }
    resolveCodex(items, codexWaiting, served, codexTaken, now);
    resolveClaude(items, claudeUnnamed);
    return settle(items);
}

void ProcessScanner::resolveClaude(QList<Item>& items, QList<qsizetype> unnamed)
{
    if (unnamed.isEmpty())
        return;
    QSet<QString> taken;
    for (const Item& item : std::as_const(items))
        if (item.kind == AgentKind::claude && item.transcript)
            taken.insert(*item.transcript);
    // The process started last takes the transcript written last, and so on back.
    std::sort(unnamed.begin(), unnamed.end(), [&](qsizetype a, qsizetype b) {
        return Processes::startTime(items.at(a).pid).value_or(QDateTime()) > Processes::startTime(items.at(b).pid).value_or(QDateTime());
    });
    for (const qsizetype index : std::as_const(unnamed)) {
        Item& item = items[index];
        // Started a little before its first line, by the boot time's second at most.
        const QDateTime since = Processes::startTime(item.pid).value_or(QDateTime()).addSecs(-2);
        const auto transcript = newestClaudeTranscriptSince(item.cwd, since, taken);
        if (!transcript)
            continue;
        taken.insert(*transcript);
        item.transcript = transcript;
        item.sessionId = QFileInfo(*transcript).completeBaseName();
        item.modified = modificationDate(*transcript);
        item.title = title(*transcript, item.kind);
        item.activity.reset();
        item.activityAt.reset();
        cachedActivity(item);
    }
}

std::optional<ProcessScanner::Item> ProcessScanner::appHostedClaude(qint32 pid, const QStringList& args,
                                                                    const QList<qint32>& ancestors)
{
    Item item;
    item.kind = AgentKind::claude;
    item.pid = pid;
    item.cwd = Processes::cwd(pid).value_or(QString());
    item.ancestors = ancestors;
    const ClaudeRegistry registry = registryForClaude(pid, args);
    item.sessionId = registry.sessionId;
    if (item.sessionId)
        item.transcript = claudeTranscript(*item.sessionId);
    if (!item.transcript && !item.cwd.isEmpty()) {
        if (const auto newest = newestClaudeTranscript(item.cwd)) {
            item.transcript = newest;
            item.sessionId = QFileInfo(*newest).completeBaseName();
        }
    }
    if (!item.transcript)
        return std::nullopt;
    item.modified = modificationDate(*item.transcript);
    cachedActivity(item, 0, registry);
    item.title = title(*item.transcript, item.kind);
    if (!item.cwd.isEmpty())
        item.branch = gitBranch(item.cwd);
    return item;
}

QList<ProcessScanner::Item> ProcessScanner::appHostedCodex(qint32 pid, const QList<qint32>& ancestors,
                                                           const QDateTime& now)
{
    QList<Item> items;
    QSet<QString> seen;
    for (const QString& path : Processes::openFiles(pid)) {
        if (!isRollout(path) || seen.contains(path))
            continue;
        seen.insert(path);
        const auto modified = modificationDate(path);
        if (!modified || modified->secsTo(now) >= recentRollout)
            continue;
        Item item;
        item.kind = AgentKind::codex;
        item.pid = pid;
        item.cwd = codexCwd(path).value_or(QString());
        item.sessionId = codexSessionId(path);
        item.transcript = path;
        item.modified = modified;
        item.ancestors = ancestors;
        cachedActivity(item);
        item.title = title(path, item.kind);
        if (!item.cwd.isEmpty())
            item.branch = gitBranch(item.cwd);
        items.append(item);
    }
    return items;
}

std::optional<QString> ProcessScanner::newestCodexRollout(const QString& cwd, const QSet<QString>& taken,
                                                          const QDateTime& now)
{
    QSet<QDate> days;
    for (const QDateTime& when : {now.toUTC(), now.toLocalTime()})
        days << when.date() << when.date().addDays(-1);
    QList<QFileInfo> rollouts;
    const QString sessions = Paths::codexHome() + QStringLiteral("/sessions/");
    for (const QDate& day : std::as_const(days))
        rollouts += QDir(sessions + day.toString(QStringLiteral("yyyy/MM/dd")))
                        .entryInfoList({QStringLiteral("rollout-*.jsonl")}, QDir::Files);
    std::sort(rollouts.begin(), rollouts.end(),
              [](const QFileInfo& a, const QFileInfo& b) { return a.lastModified() > b.lastModified(); });
    for (const QFileInfo& info : std::as_const(rollouts)) {
        if (info.lastModified().secsTo(now) >= recentRollout)
            break;
        const QString path = info.filePath();
        if (!taken.contains(path) && codexCwd(path) == cwd)
            return path;
    }
    return std::nullopt;
}

QList<ProcessScanner::Item> ProcessScanner::settle(const QList<Item>& items)
{
    QSet<QString> hosted;
    QSet<QPair<int, qint32>> parents; // (kind, parent pid) of every item
    for (const Item& item : items) {
        if (item.sessionId && (item.focus || item.hostBundleId))
            hosted.insert(*item.sessionId);
        if (!item.ancestors.isEmpty())
            parents.insert({int(item.kind), item.ancestors.first()});
    }
    QList<Item> kept;
    QSet<QString> keys;
    for (const Item& item : items) {
        // A launcher (an npm wrapper) whose child is the same agent: the child is the session.
        if (!item.sessionId && parents.contains({int(item.kind), item.pid}))
            continue;
        if (!item.sessionId) {
            kept.append(item);
            continue;
        }
        const QString key = raw(item.kind) + u':' + *item.sessionId;
        if (!item.focus && !item.hostBundleId && hosted.contains(*item.sessionId))
            continue;
        if (keys.contains(key))
            continue;
        keys.insert(key);
        kept.append(item);
    }
    return kept;
}

QString ProcessScanner::Activity::describe() const
{
    switch (kind) {
    case Kind::tool:
        return call ? QStringLiteral("tool(%1: %2)").arg(detail, *call) : QStringLiteral("tool(%1)").arg(shown.value_or(detail));
    case Kind::approval:
        return QStringLiteral("approval(%1)").arg(detail);
    case Kind::thinking:
        return QStringLiteral("thinking");
    case Kind::replied:
        return QStringLiteral("replied");
    case Kind::finished:
        return QStringLiteral("finished");
    case Kind::interrupted:
        return QStringLiteral("interrupted");
    }
    return {};
}
