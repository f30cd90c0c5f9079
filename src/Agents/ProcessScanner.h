#pragma once

#include "Support/AgentKind.h"
#include "Agents/FocusTarget.h"
#include "Platform/System/Processes.h"
#include "Usage/IncrementalJSONL.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <optional>

// Finds the coding agents running on this machine, with or without hooks, and reads what
// their transcripts say. One scan at a time runs on the scanner's own serial queue
// ("halvane.processes"); the caches below are touched only there. Reads only: it never
// signals, changes or starts a process.
class ProcessScanner final : public QObject {
    Q_OBJECT
public:
    // A session's title is cut to this many characters, wherever it comes from.
    static constexpr int titleLength = 60;

    // The last thing a transcript says the agent did.
    struct Activity {
        enum class Kind { tool,
                          approval,
                          thinking,
                          replied,
                          finished,
                          interrupted };
        Kind kind = Kind::thinking;
        QString detail; // the tool's name, or what waits for approval
        // For a command the agent called that has no output yet: the command. Whether it
        // runs or waits for the user's approval only the agent's process can tell.
        std::optional<QString> call;
        // For another tool call: the tool with what it works on, as a question about it shows
        // it ("Read ~/notes.txt", "WebFetch https://…", an MCP tool's "server/tool" and its
        // arguments cut short).
        std::optional<QString> shown;

        static Activity tool(const QString& name, std::optional<QString> shown = std::nullopt)
        {
            return {Kind::tool, name, {}, std::move(shown)};
        }
        static Activity calling(const QString& name, const QString& command) { return {Kind::tool, name, command, {}}; }
        static Activity approval(const QString& what) { return {Kind::approval, what, {}, {}}; }
        static Activity of(Kind kind) { return {kind, {}, {}, {}}; }
        // What a question about this call asks about: the command, else the tool as shown.
        QString asked() const { return call.value_or(shown.value_or(detail)); }
        bool operator==(const Activity&) const = default;
        QString describe() const;
    };

    // What Claude Code's session registry (sessions/<pid>.json) says of one of its processes.
    struct ClaudeRegistry {
        std::optional<QString> sessionId;
        // Whether the session waits for the user to answer a permission prompt, where the file
        // says (versions that write the session's status); unknown otherwise.
        std::optional<bool> asking;
        std::optional<QString> status; // as written: "busy", "idle", "waiting"…
        std::optional<QDateTime> written; // the file's modification time

        bool operator==(const ClaudeRegistry&) const = default;
    };

    // One agent session as the scan finds it running.
    struct Item {
        AgentKind kind = AgentKind::claude;
        qint32 pid = 0;
        QString cwd;
        std::optional<QString> sessionId;
        std::optional<QString> transcript;
        std::optional<QDateTime> modified;
        std::optional<QString> title;
        std::optional<QString> branch;
        std::optional<Activity> activity;
        std::optional<QDateTime> activityAt;
        // What Claude Code's registry says of a permission prompt (unknown where it doesn't).
        std::optional<bool> asking;
        // Claude Code's registry as the scan read it, and the last activity of its transcript
        // before the registry's status was laid over it.
        ClaudeRegistry registry;
        std::optional<Activity> logged;
        std::optional<QDateTime> loggedAt;
        QList<qint32> ancestors;
        std::optional<QString> hostBundleId;
        std::optional<FocusTarget> focus;
        bool operator==(const Item&) const = default;
    };

    struct TitleState {
        IncrementalJSONL reader;
        std::optional<QString> custom;
        std::optional<QString> summary;
        std::optional<QString> firstPrompt;
    };

    using Completion = std::function<void(const QList<Item>& items)>;

    // The only variables read from another process's environment. WINDOWID (set by most X
    // terminals) names the terminal window the agent runs in.
    static const QStringList envAllowlist;

    explicit ProcessScanner(QObject* parent = nullptr);
    ~ProcessScanner() override;
    // Where the count of started processes comes from (tests hold it still).
    void setForkCount(std::function<std::optional<quint64>()> count) { m_forkCount = std::move(count); }

    // Queues one scan; `completion` runs on this object's thread with the items. Scans run one
    // after the other in the order they were asked for. With `mayHoldEmpty`, a scan that finds
    // no agent doesn't wake the loop to say so: its completion waits for deliverHeld(), which
    // the caller's next periodic check runs (for a caller to whom "nothing" changes nothing).
    void scan(Completion completion, bool mayHoldEmpty = false);
    // Runs a completion held back by an empty scan, now and on this thread; false when none is.
    bool deliverHeld();
    // One whole scan, synchronously; for the queue, tests and the benchmark. A process found to
    // be no agent is passed over by later scans: each reads only the processes that are new
    // since the last, those younger than a few seconds (a starting shell or wrapper runs its
    // real program soon) and, in turn, one in ten of this user's processes in a terminal (a
    // shell may run an agent in its place long after it started).
    QList<Item> scanNow(const QDateTime& now = QDateTime::currentDateTimeUtc());

    // Transcript readers (ProcessScannerTranscripts.cpp, ProcessScannerTitles.cpp).
    static ClaudeRegistry claudeRegistry(qint32 pid);
    static std::optional<QString> claudeRegistrySessionId(qint32 pid) { return claudeRegistry(pid).sessionId; }
    // Lays what `registry` says over the last activity of a Claude Code item's transcript.
    static void followClaudeRegistry(Item& item, const ClaudeRegistry& registry,
                                     const QDateTime& now = QDateTime::currentDateTimeUtc());
    // Reads the registry of a Claude Code item whose registry says its status again, and lays a
    // status written since the item was read over it; false when nothing new was written (or
    // the registry names no status, or another session now).
    static bool rereadClaudeRegistry(Item& item, const QDateTime& now = QDateTime::currentDateTimeUtc());
    std::optional<QString> claudeTranscript(const QString& sessionId);
    static std::optional<QString> newestClaudeTranscript(const QString& cwd,
                                                         const QDateTime& now = QDateTime::currentDateTimeUtc());
    static std::pair<std::optional<Activity>, std::optional<QDateTime>> lastActivity(const QString& path, AgentKind kind);
    static std::optional<Activity> claudeActivity(const QJsonObject& line);
    static std::optional<Activity> codexActivity(const QJsonObject& line);
    std::optional<QString> title(const QString& path, AgentKind kind);
    static void claudeTitleLine(QByteArrayView line, TitleState& state);
    static void codexTitleLine(QByteArrayView line, TitleState& state);
    static bool isRealPrompt(const QString& text);
    static QString codexSessionId(const QString& rolloutPath);
    static std::optional<QString> codexCwd(const QString& rolloutPath);
    // The newest rollout of the last two days, changed within three hours, that Codex started
    // in `cwd` and that no other process took: current Codex writes its rollout without
    // keeping it open.
    static std::optional<QString> newestCodexRollout(const QString& cwd, const QSet<QString>& taken,
                                                     const QDateTime& now = QDateTime::currentDateTimeUtc());
    static std::optional<QString> gitBranch(const QString& folder);
    // A tool call without output, seen in a Codex rollout, waits for approval in Codex's
    // terminal when the process started nothing since the call: a running command would be
    // its child. A call of another tool than a command counts only once it stood a few seconds.
    // Anything else is returned as it is.
    // Current Codex runs commands under its shared app-server (`server`), beside the other
    // sessions it serves: there only a child in the session's folder `cwd` counts, and never the
    // hook script that Codex runs while it asks.
    static std::optional<Activity> settleCall(const std::optional<Activity>& activity,
                                              const std::optional<QDateTime>& at, qint32 pid, qint32 server = 0,
                                              const QString& cwd = {},
                                              const QDateTime& now = QDateTime::currentDateTimeUtc());
    // When a thread was started, from its id where that is time-ordered (a UUID of version 7).
    static std::optional<qint64> codexThreadStart(const QString& threadId);
    // Claude Code writes a tool call before it asks the user about it, and the result only once
    // the tool ran. A Bash call that has stood for a few seconds while nothing started under
    // the process since, or a call of any other tool that may ask (all but a sub-agent) that has
    // stood as long, waits for the user's approval. Anything else is returned as it is.
    static std::optional<Activity> settleClaudeCall(const std::optional<Activity>& activity,
                                                    const std::optional<QDateTime>& at, qint32 pid,
                                                    const QDateTime& now = QDateTime::currentDateTimeUtc());
    // Claude Code that writes its status to its registry says itself whether it waits for the
    // user's permission, on any tool: then the transcript's last call tells what it asks about,
    // and otherwise nothing waits. Without a status (`asking` unknown), the call is settled as
    // above.
    static std::optional<Activity> settleClaude(const std::optional<Activity>& activity,
                                                const std::optional<QDateTime>& at, qint32 pid,
                                                std::optional<bool> asking,
                                                const QDateTime& now = QDateTime::currentDateTimeUtc());
    // The registry's status leads what the transcript says, which Claude Code may write seconds
    // later: busy is at work whatever the last line, idle has ended its turn, a question about a
    // tool asks it. Without a transcript yet, the status alone says it.
    static std::optional<Activity> followClaudeStatus(const std::optional<Activity>& activity,
                                                      const ClaudeRegistry& registry);
    // The newest transcript of Claude Code's project folder for `cwd` written since `since`
    // that no other process of the scan took: a Claude Code that keeps no registry names no
    // session.
    static std::optional<QString> newestClaudeTranscriptSince(const QString& cwd, const QDateTime& since,
                                                              const QSet<QString>& taken);

    // Process helpers (ProcessScanner.cpp, ProcessScannerHost.cpp).
    static std::optional<QString> argValue(const QStringList& args, const QStringList& names);
    static std::pair<std::optional<QString>, std::optional<FocusTarget>> host(const QHash<QString, QString>& env,
                                                                              const std::optional<QString>& tty);
    // Whether an agent without a terminal runs under a desktop application: an editor of the
    // application table, or any visible application with a desktop file, never a terminal.
    static bool hasAppAncestor(const QList<qint32>& ancestors);
    // The kind of agent a process runs, from its executable and argument vector; the
    // arguments are shifted past the interpreter when the agent is a script run by Node.
    static std::optional<AgentKind> kindOf(const QString& exe, QStringList& args);
    // A cheap first look that lets most processes go before their arguments are decoded.
    static bool mayBeAgent(const QString& exe, const QByteArray& commandLine);
    // Drops duplicate sessions (the hosted one wins, else the first) and the wrapper
    // processes that only start the real agent as their child.
    static QList<Item> settle(const QList<Item>& items);

private:
    // A Codex process in a terminal that holds no rollout open: current Codex leaves its
    // rollouts to one background app-server shared by the sessions of a Codex home.
    struct CodexWaiting {
        qsizetype index = 0; // of its item
        qint64 startedMs = 0; // 0 when unknown
    };
    // The rollouts those app-servers hold open, each with the server's pid.
    using Served = QHash<QString, qint32>;
    // Gives each waiting process its own thread: the served thread of its folder started
    // first after the process did, else the served one of its folder changed last (a resumed
    // thread), else, where no app-server runs (older Codex), the newest rollout of its folder.
    void resolveCodex(QList<Item>& items, QList<CodexWaiting> waiting, const Served& served, QSet<QString>& taken,
                      const QDateTime& now);
    // The last activity of a Codex rollout's tail, lines oldest first (ProcessScannerRollouts.cpp).
    static std::pair<std::optional<Activity>, std::optional<QDateTime>> codexLastActivity(const QList<QByteArray>& lines);
    // `registry` is what Claude Code's registry says of the session (see settleClaude).
    void cachedActivity(Item& item, qint32 server = 0, const ClaudeRegistry& registry = {});
    // A Codex session whose thread has a turn in progress, started at `startedMs`.
    static void inTurn(Item& item, qint64 startedMs);
    // Gives each Claude Code process that named no session (a version without a registry,
    // started without a session option) the newest transcript of its folder written since it
    // started that no other process took.
    void resolveClaude(QList<Item>& items, QList<qsizetype> unnamed);
    std::optional<Item> appHostedClaude(qint32 pid, const QStringList& args, const QList<qint32>& ancestors);
    QList<Item> appHostedCodex(qint32 pid, const QList<qint32>& ancestors, const QDateTime& now);
    // The registry of a Claude Code process, its session id taken from the arguments where the
    // registry names none.
    ClaudeRegistry registryForClaude(qint32 pid, const QStringList& args) const;

    struct CachedActivity {
        QDateTime mtime;
        std::optional<Activity> activity;
        std::optional<QDateTime> at;
    };

    // A process a scan found to be no agent of this user, kept by pid so that the next scans
    // pass it over without reading it while /proc lists it under the same serial.
    struct PassedOver {
        quint64 serial = 0;
        qint64 since = 0; // when a scan first saw it, in seconds since the epoch
        bool inTerminal = false; // this user's, with a controlling terminal
    };

    QThreadPool m_queue;
    QMutex m_heldLock;
    Completion m_held; // under m_heldLock
    QHash<qint32, PassedOver> m_passedOver;
    quint64 m_scans = 0;
    // Brings the listing of /proc up to date: again whole now and then, else by reading only the
    // ids handed out since it was last brought up to date.
    void updateListing(quint64 turn);

    // The last listing of /proc, in id order, and the machine's count of started processes and
    // newest id when it was brought up to date: a scan while no process has started since reads
    // it as it is; after a few starts, only the new ids are read into it.
    QList<Processes::Listed> m_listing;
    std::optional<quint64> m_listedForks;
    std::optional<qint32> m_listedNewest;
    // Ids of the last update that named nothing: a process whose start was still under way
    // then is read on the next update.
    QList<qint32> m_unanswered;
    std::function<std::optional<quint64>()> m_forkCount = &Processes::forkCount;
    QHash<QString, CachedActivity> m_activityCache;
    QHash<QString, QString> m_transcriptCache;
    QHash<QString, std::shared_ptr<TitleState>> m_titles;
};
