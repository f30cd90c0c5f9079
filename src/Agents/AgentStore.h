#pragma once

#include "Agents/AgentSession.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QList>

#include <functional>
#include <memory>
#include <optional>
#include <limits>

class AgentSessionList;
class AppWindows;
class ClaudeRegistryWatch;
class ProcessScanner;
class PathWatcher;
class TickRide;

// The agent monitor's store: one record per coding-agent session, fed by the event spool and
// the process scan, published as a sorted list. Lives on the main thread.
//
// Functions that compare with "now" take it as a defaulted parameter, so a caller (a test, a
// benchmark) can drive the store with its own clock.
class AgentStore final : public QObject {
    Q_OBJECT
    Q_PROPERTY(AgentSessionList* sessionModel READ sessionModel CONSTANT)
    // Short lists of records, read whole; the rows of the tab come from sessionModel.
    Q_PROPERTY(QList<AgentSession> all READ sessions NOTIFY sessionsChanged)
    Q_PROPERTY(QList<AgentSession> needingUser READ needingUser NOTIFY sessionsChanged)
    Q_PROPERTY(QList<AgentSession> working READ working NOTIFY sessionsChanged)
    Q_PROPERTY(QList<AgentSession> unseenDone READ unseenDoneNow NOTIFY sessionsChanged)
public:
    enum class Answer { allow,
                        always,
                        deny };
    Q_ENUM(Answer)

    static constexpr double noLimit = std::numeric_limits<double>::infinity();

    // How long the hook script waits for the notch's answer to a permission request: Claude Code
    // lets its hook run ten minutes, Codex's hook must be gone before its 600 s timeout.
    static constexpr double answerWait(AgentKind kind) { return kind == AgentKind::codex ? 590 : 600; }

    // Brings a session's window forward. The default does nothing.
    using JumpFunction = std::function<void(const AgentSession&)>;
    // One process scan. The tick starts it when none is running; it must call `done` once, on
    // the main thread, with the merge to run on the store (or an empty function). The default
    // scan finds nothing.
    using MergeFunction = std::function<void(AgentStore&)>;
    using ScanDone = std::function<void(const MergeFunction& merge)>;
    using ScanFunction = std::function<void(ScanDone done)>;

    explicit AgentStore(QObject* parent = nullptr);
    ~AgentStore() override;

    void setJump(JumpFunction jump);
    void setProcessScan(ScanFunction scan);
    // The running system: its desktop applications name the hosts and take the jumps, and
    // the process scanner finds the agents. The composition root calls this once.
    void connectSystem(std::shared_ptr<AppWindows> apps);
    void setAppWindows(std::shared_ptr<AppWindows> apps);

    // The terminal table: the TERM_PROGRAM a terminal sets, to its application id.
    static const QHash<QString, QString>& terminalBundles();
    // The Cursor editor's application id.
    static QString cursorBundle();

    struct Host {
        std::optional<QString> bundle;
        std::optional<QString> name;
        bool operator==(const Host&) const = default;
    };
    // Names the application an agent process runs under: the hint when that application is
    // installed (or, for an "x11:" hint, when that window exists), else the first ancestor
    // that owns a window. Remembered per process id until the cache grows past 400 entries.
    Host host(const QList<qint32>& ancestors, const std::optional<QString>& hint);
    qsizetype hostCacheSize() const { return m_hostCache.size(); }

    // Reads the spool (events up to 6 hours old), watches it and starts the 3-second tick.
    Q_INVOKABLE void start();

    // A store beside the running application (the command-line renders): it applies the agent
    // events it finds but deletes no spool file, routes no push or remind request and never
    // writes the pid file, so nothing the application relies on is taken from it. Set before start().
    Q_INVOKABLE void setLookOnly(bool on) { m_lookOnly = on; }
    bool lookOnly() const { return m_lookOnly; }

    const QList<AgentSession>& sessions() const;
    AgentSessionList* sessionModel() const { return m_model; }
    std::optional<AgentSession> session(const QString& id) const;

    QList<AgentSession> needingUser() const;
    QList<AgentSession> working() const;
    QList<AgentSession> unseenDone(const QDateTime& now = QDateTime::currentDateTimeUtc()) const;

    Q_INVOKABLE void markSeen();

    // The views' entry points, by session id (a view holds rows, not sessions); an id the
    // store no longer knows does nothing. `answer` is an Answer value.
    Q_INVOKABLE void answerById(const QString& id, int answer);
    Q_INVOKABLE void handBackById(const QString& id);
    Q_INVOKABLE void jumpById(const QString& id);
    Q_INVOKABLE void dismissById(const QString& id);
    // The age of a state for the rows: "now", "5m", "3h", "2d".
    Q_INVOKABLE QString ago(const QDateTime& since) const;
    void dismiss(const AgentSession& session);
    void answer(const AgentSession& session, Answer answer,
                const QDateTime& now = QDateTime::currentDateTimeUtc());
    void handBack(const AgentSession& session);
    // Brings the session forward: Cursor opens its folder; otherwise the multiplexer's pane is
    // picked and the terminal window activated (the injected jump replaces all of it).
    void jump(const AgentSession& session);

    // Removes the answers no hook took (ours: "<request>.json" and its hidden temporary), and
    // nothing else. A link standing where the answers folder should be is logged and left alone,
    // so nothing outside the data folder is ever deleted through it.
    static void clearAnswers();

    // Whether the hook that asked has gone: the process named by the request id's last part
    // ("<time>-<pid>") no longer exists. An id without a usable process number counts as
    // still waiting, and the expiry alone ends its card.
    static bool hookGone(const QString& requestId);
    // Whether nobody waits for the request's answer any more: its hook is gone, or the agent
    // process the hook answers is.
    static bool unanswerable(const PendingPermission& request);
    static bool processGone(qint32 pid); // EPERM: alive, someone else's

    // Removes the answers no hook will read: those whose hook is gone, and any older than the
    // longest wait. Run on the tick; the start removes every answer (clearAnswers).
    void sweepAnswers(const QDateTime& now = QDateTime::currentDateTimeUtc());

    // Claude Code's permission decision for an answer, compact with sorted keys; empty when it
    // can't be written (an empty answer leaves the decision to the terminal).
    static QByteArray decisionJSON(Answer answer, const PendingPermission& request);

    // One line saying what a tool use does, e.g. "Bash: npm test" or "Read main.cpp".
    static QString describe(const std::optional<QString>& tool, const QJsonValue& input);

    // The event time from a spool file name: its first ten digits are seconds since 1970, the
    // further leading digits a fraction of a second; without ten leading digits, `now`.
    static QDateTime date(QStringView eventName, const QDateTime& now = QDateTime::currentDateTimeUtc());

    // Spool events are small; a larger file is removed unread.
    static constexpr qint64 maxEventSize = 1 << 20;

    // Upkeep, run by the store's timer and folder watcher.
    void tick(const QDateTime& now = QDateTime::currentDateTimeUtc());
    void processEvents(double maxAge, const QDateTime& now = QDateTime::currentDateTimeUtc());
    void prune(const QDateTime& now = QDateTime::currentDateTimeUtc());
    void publish();

signals:
    void sessionsChanged();
    // A session newly needs the user.
    void sessionNeedsUser(const AgentSession& session);
    // A `brask push` or `brask remind` event from the spool, with when it was written.
    void pushReceived(const QJsonObject& payload, const QDateTime& at);
    void remindRequested(const QJsonObject& payload);
    // cmux refused to pick a session's tab ("Access denied").
    void cmuxDenied();

private:
    friend class ProcessMerge; // the merge of scanned processes works on the table
    friend class AgentStoreTestAccess; // tests put sessions in the table as the merge would

    void watchEventsDir();
    void apply(const QJsonObject& event, const QDateTime& at, const QString& name, const QDateTime& now);
    void applyClaude(const QJsonObject& payload, AgentKind kind, const QDateTime& at,
                     const std::optional<QString>& bundle, const std::optional<QString>& term,
                     const QString& requestId, const QDateTime& now, std::optional<qint32> waiter = std::nullopt);
    void applyCodex(const QJsonObject& payload, const QDateTime& at, const std::optional<QString>& bundle,
                    const std::optional<QString>& term, const QDateTime& now);
    void applyCursor(const QJsonObject& payload, const QDateTime& at, const QDateTime& now);
    void applyOpenCode(const QJsonObject& payload, const QJsonObject& event, const QDateTime& at,
                       const QDateTime& now);
    void attachRequest(AgentSession& session, const QJsonObject& payload, const QDateTime& at,
                       const QString& requestId, const QDateTime& now, std::optional<qint32> waiter) const;
    void commit(AgentSession session, AgentState previous, const QDateTime& at, const QDateTime& now);
    void releasePending(const QString& id);
    void writeAnswer(const QString& requestId, const QByteArray& data);
    void startScan();
    // The watch of Claude Code's registries between scans, made with the first merge.
    ClaudeRegistryWatch& claudeRegistries();
    void systemJump(const AgentSession& session);
    // The jump's X11 way: the first window of the agent's ancestors, else a terminal's window.
    void jumpByWindows(const AgentSession& session, const QList<qint32>& ancestors);

    QList<AgentSession> unseenDoneNow() const;

    // A folder as its last change left it: a file made, renamed in or removed changes the time.
    struct FolderStamp {
        quint64 device = 0;
        quint64 inode = 0;
        qint64 changedNs = 0;
        bool operator==(const FolderStamp&) const = default;
    };
    static std::optional<FolderStamp> folderStamp(const QString& path);

    AgentSessionList* m_model = nullptr;
    QHash<QString, AgentSession> m_dict; // the only truth; the published list derives from it
    PathWatcher* m_watcher = nullptr;
    std::unique_ptr<TickRide> m_tick;
    bool m_scanning = false;
    QSet<QString> m_dismissed; // dismissed sessions with a process id
    QSet<QString> m_undeletable; // spool names already applied whose file couldn't be deleted
    // The spool as the last read found it (taken before listing): while the watcher follows it
    // and it hasn't changed since, the tick has nothing to read there.
    std::optional<FolderStamp> m_spoolRead;
    // The answers folder as the last sweep found it empty: unchanged, there is nothing to sweep.
    std::optional<FolderStamp> m_answersSwept;
    bool m_lookOnly = false;
    JumpFunction m_jump;
    ScanFunction m_scan;
    std::shared_ptr<AppWindows> m_apps;
    ProcessScanner* m_scanner = nullptr;
    ClaudeRegistryWatch* m_claudeRegistries = nullptr; // a child
    QHash<qint32, Host> m_hostCache;
};
