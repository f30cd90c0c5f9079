// The process scanner on real processes this test starts (under a pseudo-terminal with
// `script`, without one with `setsid`): kinds from executable names and argument vectors,
// exclusions, the environment allow-list, app-hosted agents, and processes that are gone.
#include "Agents/AgentStore.h"
#include "Agents/Hooks/OpenCodePlugin.h"
#include "Agents/ProcessScanner.h"
#include "HookFixture.h"
#include "Platform/Apps/AppWindows.h"
#include "Platform/System/Processes.h"
#include "ProcessLookup.h"
#include "TestHome.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>

#include <csignal>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using Item = ProcessScanner::Item;

namespace {

class NoWindows final : public AppWindows {
public:
    QList<Window> windows() const override { return {}; }
    void activate(quint32) const override { }
};

// Lines of a captured rollout, dated one after the other up to `last` and started in `cwd`,
// ready to append.
QByteArray redated(const QString& fixture, const QDateTime& last, const QString& cwd)
{
    QFile file(TestPaths::fixture("/agents/") + fixture);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> lines = file.readAll().split('\n');
    lines.removeAll(QByteArray());
    QByteArray out;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QJsonObject line = QJsonDocument::fromJson(lines.at(i)).object();
        line.insert("timestamp", last.addMSecs(100 * (i - lines.size() + 1)).toString(Qt::ISODateWithMs));
        if (line.value("type") == "session_meta") {
            QJsonObject meta = line.value("payload").toObject();
            meta.insert("cwd", cwd);
            line.insert("payload", meta);
        }
        out += QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';
    }
    return out;
}

// A Codex state database with the table of threads as Codex keeps it, made with sqlite3.
struct ThreadRow {
    QString id, rollout, cwd, title, branch;
    qint64 createdMs = 0;
};

bool writeThreads(const QString& codexHome, const QList<ThreadRow>& rows)
{
    const auto quoted = [](const QString& text) { return "'" + QString(text).replace("'", "''") + "'"; };
    QString sql = "PRAGMA journal_mode=WAL;\n"
                  "CREATE TABLE threads (id TEXT PRIMARY KEY, rollout_path TEXT NOT NULL, created_at_ms INTEGER,"
                  " updated_at_ms INTEGER, recency_at_ms INTEGER, source TEXT, cwd TEXT NOT NULL, title TEXT,"
                  " first_user_message TEXT, tokens_used INTEGER NOT NULL DEFAULT 0, git_branch TEXT,"
                  " archived INTEGER NOT NULL DEFAULT 0);\n";
    for (const ThreadRow& row : rows)
        sql += QString("INSERT INTO threads (id, rollout_path, created_at_ms, updated_at_ms, recency_at_ms, source, cwd,"
                       " title, first_user_message, git_branch) VALUES (%1, %2, %3, %3, %3, 'cli', %4, %5, %5, %6);\n")
                   .arg(quoted(row.id), quoted(row.rollout), QString::number(row.createdMs), quoted(row.cwd),
                        quoted(row.title), quoted(row.branch));
    QFile::remove(codexHome + "/state_5.sqlite");
    QProcess sqlite;
    sqlite.start("sqlite3", {codexHome + "/state_5.sqlite"});
    sqlite.write(sql.toUtf8());
    sqlite.closeWriteChannel();
    return sqlite.waitForFinished(10000) && sqlite.exitCode() == 0;
}

// Codex's thread history with one turn of `thread` in progress since `started`, as Codex keeps
// it while the turn runs or waits for an approval; no database when `started` is invalid.
bool writeTurnInProgress(const QString& codexHome, const QString& thread, const QDateTime& started)
{
    QFile::remove(codexHome + "/thread_history_1.sqlite");
    if (!started.isValid())
        return true;
    const QString sql = QString("PRAGMA journal_mode=WAL;\n"
                                "CREATE TABLE thread_turns (thread_id TEXT NOT NULL, turn_id TEXT NOT NULL,"
                                " rollout_ordinal INTEGER NOT NULL, status TEXT NOT NULL, error_json TEXT, started_at INTEGER,"
                                " completed_at INTEGER, duration_ms INTEGER, PRIMARY KEY (thread_id, turn_id));\n"
                                "INSERT INTO thread_turns VALUES ('%1', 'turn-1', 1, 'completed', NULL, %2, %2, 0);\n"
                                "INSERT INTO thread_turns VALUES ('%1', 'turn-2', 14, 'inProgress', NULL, %3, NULL, NULL);\n")
                            .arg(thread, QString::number(started.toSecsSinceEpoch() - 60), QString::number(started.toSecsSinceEpoch()));
    QProcess sqlite;
    sqlite.start("sqlite3", {codexHome + "/thread_history_1.sqlite"});
    sqlite.write(sql.toUtf8());
    sqlite.closeWriteChannel();
    return sqlite.waitForFinished(10000) && sqlite.exitCode() == 0;
}

} // namespace

class TestProcessScanner : public QObject {
    Q_OBJECT

    QString m_dir;
    QList<QProcess*> m_running;

    static QString sh(const QString& text) { return "'" + QString(text).replace("'", "'\\''") + "'"; }

    // Starts `command` (a shell line that ends in an exec) in `cwd`, under a pty when asked.
    QProcess* start(QString command, const QString& cwd, bool terminal = true,
                    const QStringList& env = {})
    {
        command.replace("@idle@", "/usr/bin/python3 -c 'import time; time.sleep(300)'");
        auto* p = new QProcess(this);
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        for (const QString& pair : env)
            e.insert(pair.section('=', 0, 0), pair.section('=', 1));
        e.insert("SECRET_TOKEN", "hunter2");
        // `script` runs the command in $SHELL (else /bin/sh), and `exec -a` needs bash.
        e.insert("SHELL", "/bin/bash");
        p->setProcessEnvironment(e);
        p->setWorkingDirectory(cwd);
        if (terminal)
            p->start("script", {"-qfec", command, "/dev/null"});
        else
            p->start("setsid", {"-w", "bash", "-c", command});
        p->waitForStarted();
        m_running.append(p);
        return p;
    }

    QString folder(const QString& name)
    {
        const QString path = m_dir + "/" + name;
        QDir().mkpath(path);
        return path;
    }

    static QString copyOf(const QString& program, const QString& path)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile::remove(path);
        QFile::copy(program, path);
        QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    // A copy of bash under `name` that a desktop file in the user's applications folder
    // launches: the scanner takes it for that desktop application.
    QString desktopApp(const QString& name, const QByteArray& wmClass = {})
    {
        const QString program = copyOf("/bin/bash", m_dir + "/apps/" + name);
        const QString apps = TestHome::path() + "/.local/share/applications";
        QDir().mkpath(apps);
        QFile desktop(apps + "/" + name + ".desktop");
        if (!desktop.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return {};
        desktop.write("[Desktop Entry]\nType=Application\nName=" + name.toUtf8() + "\nExec=" + program.toUtf8() + " %F\n");
        if (!wmClass.isEmpty())
            desktop.write("StartupWMClass=" + wmClass + "\n");
        return program;
    }

    // Starts `command` with `program` (a bash) as the session leader and parent, no terminal.
    QProcess* startUnder(const QString& program, const QString& command)
    {
        auto* p = new QProcess(this);
        p->setWorkingDirectory(m_dir);
        p->start("setsid", {"-w", program, "-c", command});
        p->waitForStarted();
        m_running.append(p);
        return p;
    }

    // Waits until a child of `parent` (an executable) runs as "codex" with `marker` among its
    // arguments.
    static bool waitForCodex(const QString& parent, const QString& marker)
    {
        const QString exe = QFileInfo(parent).canonicalFilePath();
        return QTest::qWaitFor(
            [&] {
                for (qint32 pid : Processes::allPids()) {
                    const QStringList args = Processes::arguments(pid);
                    const auto info = Processes::info(pid);
                    if (args.value(0) == "codex" && args.contains(marker) && info
                        && Processes::executablePath(info->parent) == exe)
                        return true;
                }
                return false;
            },
            5000);
    }

    // Waits until a process whose first argument is `name` runs in `cwd`.
    static bool runsIn(const QString& name, const QString& cwd)
    {
        const QString folder = QFileInfo(cwd).canonicalFilePath();
        return QTest::qWaitFor(
            [&] {
                for (qint32 pid : Processes::allPids())
                    if (Processes::arguments(pid).value(0) == name
                        && QFileInfo(Processes::cwd(pid).value_or(QString())).canonicalFilePath() == folder)
                        return true;
                return false;
            },
            5000);
    }

    // Scans until an item with `cwd` shows (or `tries` scans passed).
    static std::optional<Item> find(ProcessScanner& scanner, const QString& cwd, int tries = 50)
    {
        for (int i = 0; i < tries; ++i) {
            for (const Item& item : scanner.scanNow())
                if (item.cwd == cwd)
                    return item;
            QThread::msleep(40);
        }
        return std::nullopt;
    }

    // Today's folder of Codex rollouts, emptied, so that a case's rollouts meet no earlier one's.
    static QString freshCodexDay()
    {
        const QString day = TestHome::path() + "/.codex/sessions/" + QDate::currentDate().toString("yyyy/MM/dd");
        QDir(day).removeRecursively();
        QDir().mkpath(day);
        return day;
    }

    // A stand-in agent: its transcript written at `transcript` (the folder made), then `command`
    // started in `cwd` under a terminal, holding the transcript open as descriptor 3 when `held`.
    QProcess* startAgent(const QString& command, const QString& cwd, const QString& transcript, const QByteArray& lines,
                         bool held = false)
    {
        QDir().mkpath(QFileInfo(transcript).path());
        QFile file(transcript);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(lines) != lines.size())
            return nullptr;
        file.close();
        return start(held ? command + " 3<" + sh(transcript) : command, cwd);
    }

    // Claude Code's session registry for process `pid`, as versions that record their status
    // write it: "waiting" with what for (a permission prompt), or another status.
    static bool writeClaudeRegistry(qint32 pid, const QString& id, const QString& cwd, const QString& status)
    {
        const QString folder = TestHome::path() + "/.claude/sessions";
        QDir().mkpath(folder);
        QJsonObject registry{{"pid", pid}, {"sessionId", id}, {"cwd", cwd}, {"startedAt", qint64(1764064800000)}, {"kind", "interactive"}, {"status", status}};
        if (status == "waiting")
            registry.insert("waitingFor", "permission prompt");
        return AtomicFile::write(folder + "/" + QString::number(pid) + ".json",
                                 QJsonDocument(registry).toJson(QJsonDocument::Compact));
    }

    // Ticks `store` until its session `key` has a process and `reached` holds for it: a launcher's
    // child is a copy of the shell until its exec, so one scan may see a command running and the
    // next the agent it became. The session as last seen.
    static std::optional<AgentSession> tickUntil(AgentStore& store, const QString& key,
                                                 const std::function<bool(const AgentSession&)>& reached)
    {
        std::optional<AgentSession> found;
        (void)QTest::qWaitFor(
            [&] {
                store.tick();
                found = store.session(key);
                return found && found->pid && reached(*found);
            },
            30000);
        return found;
    }

    // Starts `command` in `cwd` as Codex session `id`, whose rollout holds `lines` (written at
    // `now`, kept open when `held`) and whose turn started at `turnStarted` (none when null), and
    // checks that the store comes to show `state` with `message`.
    void codexShows(const QString& id, const QString& command, const QString& cwd, const QDateTime& now,
                    const QByteArray& lines, bool held, const QDateTime& turnStarted, int state, const QString& message)
    {
        const QString rollout = freshCodexDay() + "/rollout-" + now.toLocalTime().toString("yyyy-MM-ddTHH-mm-ss") + "-" + id + ".jsonl";
        QVERIFY(writeTurnInProgress(TestHome::path() + "/.codex", id, turnStarted));
        QVERIFY(startAgent(command, cwd, rollout, lines, held));

        AgentStore store;
        store.connectSystem(std::make_shared<NoWindows>());
        const auto found = tickUntil(store, "codex:" + id, [&](const AgentSession& s) { return int(s.state) == state; });
        QVERIFY(found);
        QCOMPARE(int(found->state), state);
        QCOMPARE(found->message, message);
    }

private slots:
    void initTestCase() { m_dir = TestHome::path() + "/procs"; }

    void cleanup()
    {
        for (QProcess* p : std::as_const(m_running)) {
            if (p->processId() > 0) // never 0: that would be this test's own group
                ::kill(-pid_t(p->processId()), SIGKILL);
            p->kill();
            p->waitForFinished(2000);
            delete p;
        }
        m_running.clear();
    }

    // A scan that may hold back finding nothing leaves its completion to the caller's next
    // check instead of waking the loop; one that finds an agent comes through the loop.
    void emptyFindingWaitsForTheNextCheck()
    {
        ProcessScanner scanner;
        std::optional<qsizetype> found;
        const auto record = [&](const QList<ProcessScanner::Item>& items) { found = items.size(); };
        scanner.scan(record, true);
        // Only the call below brings it: the loop, turning meanwhile, never does.
        QVERIFY(QTest::qWaitFor([&] { return scanner.deliverHeld(); }, 10000));
        QCOMPARE(found, 0);

        start("exec -a claude @idle@ --resume held", folder("held"));
        QVERIFY(QTest::qWaitFor(
            [&] {
                found.reset();
                scanner.scan(record, true);
                // Nothing found yet (the agent still starting) is held back, and asked for here.
                return QTest::qWaitFor([&] { return found.has_value() || scanner.deliverHeld(); }, 10000) && *found > 0;
            },
            30000));
        QVERIFY(!scanner.deliverHeld());
    }

    void terminalAgentsByNameAndArguments_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("sessionId");
        const QString sleep = "/bin/sleep";
        QTest::newRow("argv0 claude, --resume id") << "exec -a claude @idle@ --resume abc"
                                                   << "claude"
                                                   << "abc";
        QTest::newRow("claude --resume=id") << "exec -a claude @idle@ --resume=def"
                                            << "claude"
                                            << "def";
        QTest::newRow("claude --resume -x") << "exec -a claude @idle@ --resume -x"
                                            << "claude"
                                            << "";
        QTest::newRow("native versions path") << "exec @versions@ 300"
                                              << "claude"
                                              << "";
        QTest::newRow("executable named claude") << "exec @claude@ 300"
                                                 << "claude"
                                                 << "";
        QTest::newRow("npm script under node") << "exec node @npm@"
                                               << "claude"
                                               << "";
        QTest::newRow("opencode") << "exec -a opencode sleep 300"
                                  << "opencode"
                                  << "";
        QTest::newRow("opencode --session") << "exec -a opencode @idle@ --session ses_1"
                                            << "opencode"
                                            << "ses_1";
        QTest::newRow("opencode.exe") << "exec @opencode.exe@ 300"
                                      << "opencode"
                                      << "";
    }

    void terminalAgentsByNameAndArguments()
    {
        QFETCH(QString, command);
        QFETCH(QString, kind);
        QFETCH(QString, sessionId);
        const QString bin = folder("bin");
        command.replace("@versions@", sh(copyOf("/bin/sleep", bin + "/native/claude/versions/2.1.0")));
        command.replace("@claude@", sh(copyOf("/bin/sleep", bin + "/claude")));
        command.replace("@opencode.exe@", sh(copyOf("/bin/sleep", bin + "/opencode.exe")));
        const QString npm = bin + "/lib/node_modules/@anthropic-ai/claude-code/cli.js";
        QDir().mkpath(QFileInfo(npm).path());
        QFile js(npm);
        QVERIFY(js.open(QIODevice::WriteOnly | QIODevice::Truncate));
        js.write("setTimeout(() => {}, 300000);\n");
        js.close();
        command.replace("@npm@", sh(npm));

        const QString cwd = folder(QTest::currentDataTag());
        QDir().mkpath(cwd + "/.git");
        QFile head(cwd + "/.git/HEAD");
        QVERIFY(head.open(QIODevice::WriteOnly));
        head.write("ref: refs/heads/main\n");
        head.close();
        start(command, cwd, true, {"WINDOWID=4194317"});
        ProcessScanner scanner;
        const auto item = find(scanner, cwd);
        QVERIFY2(item, qPrintable(command));
        QCOMPARE(raw(item->kind), kind);
        QCOMPARE(item->sessionId.value_or(QString()), sessionId);
        QCOMPARE(item->branch, QString("main"));
        QCOMPARE(item->hostBundleId, QString("x11:4194317"));
        QVERIFY(!item->ancestors.isEmpty());
        QVERIFY(item->ancestors.size() <= 16);
    }

    void exclusionsAndOtherProcesses_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("env");
        QTest::newRow("claude -p") << "exec -a claude @idle@ -p" << QStringList();
        QTest::newRow("claude --version") << "exec -a claude @idle@ --version" << QStringList();
        QTest::newRow("codex exec") << "exec -a codex @idle@ exec" << QStringList();
        QTest::newRow("opencode run") << "exec -a opencode tail run -f /dev/null" << QStringList();
        QTest::newRow("opencode serve") << "exec -a opencode tail serve -f /dev/null" << QStringList();
        QTest::newRow("studio agent") << "exec -a claude sleep 300" << QStringList{"HALVANE_STUDIO=1"};
        QTest::newRow("not an agent") << "exec -a claudette sleep 300" << QStringList();
    }

    void exclusionsAndOtherProcesses()
    {
        QFETCH(QString, command);
        QFETCH(QStringList, env);
        const QString cwd = folder(QString("x-") + QTest::currentDataTag());
        start(command, cwd, true, env);
        // Wait until the process runs its final program, then scan once more.
        ProcessScanner scanner;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (qint32 pid : Processes::allPids())
                    if (Processes::cwd(pid) == cwd && Processes::executablePath(pid).contains(QRegularExpression("/(sleep|tail|python[0-9.]*)$")))
                        return true;
                return false;
            }(),
            5000);
        QCOMPARE(find(scanner, cwd, 1), std::nullopt);
    }

    void onlyAllowlistedVariablesAreRead()
    {
        const QString cwd = folder("env");
        start("exec -a claude sleep 300", cwd, true, {"TERM_PROGRAM=ghostty", "WINDOWID=77"});
        ProcessScanner scanner;
        const auto item = find(scanner, cwd);
        QVERIFY(item);
        const auto env = Processes::environment(item->pid, ProcessScanner::envAllowlist);
        QCOMPARE(env.value("TERM_PROGRAM"), QString("ghostty"));
        QVERIFY(!env.contains("SECRET_TOKEN"));
        QVERIFY(!env.contains("PATH"));
    }

    void codexRolloutHeldOpen()
    {
        const QString cwd = folder("codex");
        const QString rollout = TestHome::path() + "/.codex/sessions/2026/01/05/rollout-2026-01-05T09-00-00-0199a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a5b.jsonl";
        QDir().mkpath(QFileInfo(rollout).path());
        QFile::remove(rollout);
        QFile::copy(TestPaths::fixture("/agents/codex-rollout.jsonl"), rollout);
        start("exec -a codex sleep 300 3<" + sh(rollout), cwd);
        ProcessScanner scanner;
        const auto item = find(scanner, cwd);
        QVERIFY(item);
        QCOMPARE(item->kind, AgentKind::codex);
        QCOMPARE(item->sessionId, QString("0199a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a5b"));
        QCOMPARE(item->transcript, rollout);
        QCOMPARE(item->title, QString("Add a dark mode toggle to the settings page"));
        QCOMPARE(item->activity, ProcessScanner::Activity::approval("git push"));
        QVERIFY(item->modified);
    }

    // Codex waiting for an approval in its terminal, as captured: its rollout (which current
    // Codex doesn't keep open) ends with the command's call and no output, and nothing runs
    // for the call. The store started as the
    // app starts it shows the session needing approval; a running command or the output
    // written show it working.
    void codexCallWaitingForApproval_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("held"); // the process keeps its rollout open, as older Codex did
        QTest::addColumn<QString>("written"); // how far the rollout goes: "call", "output", "turn done"
        QTest::addColumn<bool>("turn"); // Codex's thread history has a turn in progress since just now
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("message");
        const QString waits = "Wants to run rm -rf /tmp/scratch/outside";
        QTest::newRow("nothing runs for the call") << "exec -a codex @idle@" << false << "call" << false
                                                   << int(AgentState::needsApproval) << waits;
        QTest::newRow("nothing runs, rollout held open") << "exec -a codex @idle@" << true << "call" << false
                                                         << int(AgentState::needsApproval) << waits;
        QTest::newRow("a launcher and the Codex it started")
            << "exec -a codex bash -c \"exec -a codex @idle@ & wait\"" << false << "call" << false
            << int(AgentState::needsApproval) << waits;
        QTest::newRow("the command runs") << "sleep 300 & exec -a codex @idle@" << false << "call" << false
                                          << int(AgentState::working) << "Running exec_command";
        QTest::newRow("the output came") << "exec -a codex @idle@" << false << "output" << false
                                         << int(AgentState::working) << "Thinking…";
        // The turn stays in progress while the approval waits: the call still tells what waits.
        QTest::newRow("the call waits in a turn in progress") << "exec -a codex @idle@" << false << "call" << true
                                                              << int(AgentState::needsApproval) << waits;
        QTest::newRow("the turn done, no other") << "exec -a codex @idle@" << false << "turn done" << false
                                                 << int(AgentState::done) << "Finished. Your turn.";
        // The next prompt's turn runs before the rollout says anything of it.
        QTest::newRow("a turn in progress after the one done") << "exec -a codex @idle@" << false << "turn done" << true
                                                               << int(AgentState::working) << "Thinking…";
    }

    void codexCallWaitingForApproval()
    {
        QFETCH(QString, command);
        QFETCH(bool, held);
        QFETCH(QString, written);
        QFETCH(bool, turn);
        QFETCH(int, state);
        QFETCH(QString, message);
        const QString cwd = folder("codex-approval");
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const bool answered = written != "call";
        QByteArray lines = redated("codex-approval-waiting.jsonl", now.addSecs(answered ? -8 : -5), cwd);
        if (answered)
            lines += redated("codex-approval-answered.jsonl", now.addSecs(-5), cwd);
        if (written == "turn done")
            lines += "{\"timestamp\":\"" + now.addSecs(-4).toString(Qt::ISODateWithMs).toUtf8()
                + "\",\"type\":\"event_msg\",\"payload\":{\"type\":\"task_complete\",\"turn_id\":\"turn-1\"}}\n";
        codexShows("01a270ca-af27-7da0-ac32-7916cb623ded", command, cwd, now, lines, held,
                   turn ? now.addSecs(-1) : QDateTime(), state, message);
    }

    // Codex 0.63 without hooks, in a terminal that holds its rollout open, as captured: it records
    // no turn's start or end, and writes a response's calls (with their outputs) only once they
    // ran, while the response's token count comes at once. A turn that ended with the
    // assistant's message shows ended, however long ago; a response whose call is out, while
    // nothing runs for it, waits for the user's approval.
    void olderCodexRollout_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("asks"); // the next turn is written up to its response's count
        QTest::addColumn<int>("age"); // seconds since the rollout's last line
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("message");
        QTest::newRow("the turn just ended") << "exec -a codex @idle@" << false << 10 << int(AgentState::done)
                                             << "Finished. Your turn.";
        QTest::newRow("the turn ended minutes ago") << "exec -a codex @idle@" << false << 480 << int(AgentState::idle)
                                                    << "Waiting for your next prompt";
        QTest::newRow("a call waits for approval") << "exec -a codex @idle@" << true << 5
                                                   << int(AgentState::needsApproval) << "Wants to run a command";
        QTest::newRow("the call's command runs") << "sleep 300 & exec -a codex @idle@" << true << 5
                                                 << int(AgentState::working) << "Running a command";
    }

    void olderCodexRollout()
    {
        QFETCH(QString, command);
        QFETCH(bool, asks);
        QFETCH(int, age);
        QFETCH(int, state);
        QFETCH(QString, message);
        const QString cwd = folder("codex-older");
        const QDateTime now = QDateTime::currentDateTimeUtc();
        QByteArray lines = redated("codex-0.63-turn.jsonl", now.addSecs(-age - (asks ? 30 : 0)), cwd);
        if (asks)
            lines += redated("codex-0.63-next-turn-asks.jsonl", now.addSecs(-age), cwd);
        codexShows("019ab86e-1e83-75b0-b2d7-d335492e7026", command, cwd, now, lines, true, QDateTime(), state, message);
    }

    // Current Codex: the first session in a home starts one app-server that holds the rollouts
    // of every session; the second session only talks to it. Each terminal session gets its own
    // thread (by folder and start time, with its title and branch from Codex's database and
    // index), its state from its rollout, and the app-server is no row.
    void codexSessionsSharingAnAppServer()
    {
        const QString cwd = folder("codex-shared");
        const QString home = TestHome::path() + "/.codex";
        const QString day = freshCodexDay();
        const QString first = "01b3e5a0-1111-7aaa-8000-000000000001";
        const QString second = "01b3e5a0-2222-7bbb-8000-000000000002";
        const QString firstRollout = day + "/rollout-2026-12-13T19-04-21-" + first + ".jsonl";
        const QString secondRollout = day + "/rollout-2026-12-13T19-04-22-" + second + ".jsonl";
        for (const QString& path : {firstRollout, secondRollout}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        }
        start("exec -a codex bash -c \"(exec -a codex @idle@ app-server --listen unix:// 3<" + firstRollout + " 4<"
                  + secondRollout + ") & wait\"",
              cwd);
        qint32 terminal = 0, server = 0;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (qint32 pid : processesIn("codex", cwd))
                    (Processes::arguments(pid).contains("app-server") ? server : terminal) = pid;
                return terminal && server && Processes::startTime(server);
            }(),
            5000);
        start("exec -a codex @idle@", cwd);
        qint32 other = 0;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (qint32 pid : processesIn("codex", cwd))
                    if (pid != terminal && pid != server)
                        other = pid;
                return other != 0;
            }(),
            5000);
        const qint64 firstStart = Processes::startTime(terminal)->toMSecsSinceEpoch();
        const qint64 otherStart = Processes::startTime(other)->toMSecsSinceEpoch();
        QVERIFY(otherStart > firstStart + 1);

        // Each thread started just after its session. The first session waits for its approval
        // (its call came well after the app-server started); the second works. The first
        // session's rollout changed last.
        const QDateTime call = Processes::startTime(server)->addSecs(5);
        QFile secondFile(secondRollout);
        QVERIFY(secondFile.open(QIODevice::Append));
        secondFile.write(redated("codex-approval-waiting.jsonl", call.addSecs(-3), cwd)
                         + redated("codex-approval-answered.jsonl", call.addSecs(-2), cwd));
        secondFile.close();
        QFile firstFile(firstRollout);
        QVERIFY(firstFile.open(QIODevice::Append));
        firstFile.write(redated("codex-approval-waiting.jsonl", call, cwd));
        firstFile.close();
        QVERIFY(writeThreads(home, {{first, firstRollout, cwd, "Clean the scratch folder", "feature/scratch", firstStart + (otherStart - firstStart) / 2}, {second, secondRollout, cwd, "Thread title from the database", "main", otherStart + 40}}));
        QFile index(home + "/session_index.jsonl");
        QVERIFY(index.open(QIODevice::WriteOnly | QIODevice::Truncate));
        index.write("{\"id\":\"" + second.toUtf8() + "\",\"thread_name\":\"Old name\",\"updated_at\":\"2026-12-13T19:04:30Z\"}\n"
                    + "{\"id\":\"" + second.toUtf8() + "\",\"thread_name\":\"Rename the second session\",\"updated_at\":\"2026-12-13T19:05:30Z\"}\n");
        index.close();

        AgentStore store;
        store.connectSystem(std::make_shared<NoWindows>());
        const auto any = [](const AgentSession&) { return true; };
        const auto waiting = tickUntil(store, "codex:" + first, any);
        const auto working = tickUntil(store, "codex:" + second, any);
        QVERIFY(waiting && working);
        QCOMPARE(waiting->pid, terminal);
        QCOMPARE(waiting->state, AgentState::needsApproval);
        QCOMPARE(waiting->message, QString("Wants to run rm -rf /tmp/scratch/outside"));
        QCOMPARE(waiting->title, QString("Clean the scratch folder"));
        QCOMPARE(waiting->branch, QString("feature/scratch"));
        QCOMPARE(working->pid, other);
        QCOMPARE(working->state, AgentState::working);
        QCOMPARE(working->title, QString("Rename the second session"));
        QCOMPARE(working->branch, QString("main"));
        int rows = 0;
        for (const AgentSession& session : store.sessions()) {
            QVERIFY(session.pid != server);
            rows += session.cwd == cwd;
        }
        QCOMPARE(rows, 2);
    }

    void claudeRegistryGivesSessionAndTranscript()
    {
        const QString cwd = folder("registry");
        start("exec -a claude sleep 300", cwd);
        ProcessScanner scanner;
        auto item = find(scanner, cwd);
        QVERIFY(item);
        QCOMPARE(item->sessionId, std::nullopt);
        const QString claude = TestHome::path() + "/.claude";
        QDir().mkpath(claude + "/sessions");
        QFile reg(claude + "/sessions/" + QString::number(item->pid) + ".json");
        QVERIFY(reg.open(QIODevice::WriteOnly));
        reg.write(R"({"sessionId":"sess-42","cwd":"x"})");
        reg.close();
        QDir().mkpath(claude + "/projects/p");
        QFile::copy(TestPaths::fixture("/agents/claude-session.jsonl"), claude + "/projects/p/sess-42.jsonl");
        item = find(scanner, cwd);
        QCOMPARE(item->sessionId, QString("sess-42"));
        QCOMPARE(item->title, QString("Fix the flaky login test please"));
        QCOMPARE(item->activity, ProcessScanner::Activity::of(ProcessScanner::Activity::Kind::replied));
    }

    // Claude Code without hooks, asking the user whether it may run a tool: its transcript ends
    // with the call and no result, and nothing was started for it. The store shows it waiting
    // for approval; a command that runs, or the result written, show it working. A version that
    // writes its status to its session registry says itself whether it waits for a permission
    // answer, on any tool (a fetch, a read outside the project): the row follows the registry.
    void claudeCallWaitingForApproval_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("tool");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<QString>("status"); // the registry's; none when empty
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("message");
        const QString idle = "exec -a claude @idle@";
        QTest::newRow("a command asked about") << idle << "Bash" << false << "" << int(AgentState::needsApproval)
                                               << "Wants to run git push origin main";
        QTest::newRow("an edit asked about") << idle << "Edit" << false << "" << int(AgentState::needsApproval)
                                             << "Wants to run Edit /etc/hosts";
        QTest::newRow("the command runs in a shell") << "bash -c 'sleep 300' & exec -a claude @idle@"
                                                     << "Bash" << false << "" << int(AgentState::working)
                                                     << "Running Bash";
        QTest::newRow("the result came") << idle << "Bash" << true << "" << int(AgentState::working) << "Thinking…";
        QTest::newRow("a search asked about, which runs without a process")
            << idle << "WebSearch" << false << "" << int(AgentState::needsApproval) << "Wants to run WebSearch /etc/hosts";
        QTest::newRow("a fetch asked about") << idle << "WebFetch" << false << "" << int(AgentState::needsApproval)
                                             << "Wants to run WebFetch https://example.org/notes";
        QTest::newRow("a sub-agent, which never asks") << idle << "Task" << false << "" << int(AgentState::working)
                                                       << "Running Task";
        QTest::newRow("a fetch, the registry waiting for permission")
            << idle << "WebFetch" << false << "waiting" << int(AgentState::needsApproval)
            << "Wants to run WebFetch https://example.org/notes";
        QTest::newRow("a read, the registry waiting for permission")
            << idle << "Read" << false << "waiting" << int(AgentState::needsApproval) << "Wants to run Read /etc/hosts";
        QTest::newRow("a command, the registry waiting for permission")
            << idle << "Bash" << false << "waiting" << int(AgentState::needsApproval)
            << "Wants to run git push origin main";
        QTest::newRow("a fetch, the registry busy") << idle << "WebFetch" << false << "busy" << int(AgentState::working)
                                                    << "Running WebFetch";
        QTest::newRow("a command, the registry busy") << idle << "Bash" << false << "busy" << int(AgentState::working)
                                                      << "Running Bash";
    }

    void claudeCallWaitingForApproval()
    {
        QFETCH(QString, command);
        QFETCH(QString, tool);
        QFETCH(bool, answered);
        QFETCH(QString, status);
        QFETCH(int, state);
        QFETCH(QString, message);
        const QString cwd = folder("claude-approval");
        const QString id = "5b0f3c1e-8d2a-4f6b-9c7e-1a2b3c4d5e6f";
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const QString projects = TestHome::path() + "/.claude/projects/claude-approval";
        QDir(projects).removeRecursively();
        QJsonObject input{{"file_path", "/etc/hosts"}};
        if (tool == "Bash")
            input = {{"command", "git push  origin main"}};
        else if (tool == "WebFetch")
            input = {{"url", "https://example.org/notes"}, {"prompt", "Sum it up"}};
        QList<QJsonObject> lines{
            {{"type", "user"}, {"timestamp", now.addSecs(-9).toString(Qt::ISODateWithMs)}, {"message", QJsonObject{{"role", "user"}, {"content", "ship it"}}}},
            {{"type", "assistant"},
             {"timestamp", now.addSecs(-6).toString(Qt::ISODateWithMs)},
             {"message", QJsonObject{{"role", "assistant"}, {"content", QJsonArray{QJsonObject{{"type", "tool_use"}, {"id", "toolu_1"}, {"name", tool}, {"input", input}}}}}}}};
        if (answered)
            lines << QJsonObject{{"type", "user"},
                                 {"timestamp", now.addSecs(-5).toString(Qt::ISODateWithMs)},
                                 {"message", QJsonObject{{"role", "user"}, {"content", QJsonArray{QJsonObject{{"type", "tool_result"}, {"tool_use_id", "toolu_1"}}}}}}};
        QByteArray transcript;
        for (const QJsonObject& line : lines)
            transcript += QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';
        QVERIFY(startAgent(command + " --session-id " + id, cwd, projects + "/" + id + ".jsonl", transcript));

        AgentStore store;
        store.connectSystem(std::make_shared<NoWindows>());
        if (!status.isEmpty()) {
            const auto seen = tickUntil(store, "claude:" + id, [](const AgentSession&) { return true; });
            QVERIFY(seen);
            QVERIFY(writeClaudeRegistry(*seen->pid, id, cwd, status));
        }
        const auto found = tickUntil(store, "claude:" + id, [&](const AgentSession& s) { return int(s.state) == state; });
        QVERIFY(found);
        QCOMPARE(int(found->state), state);
        QCOMPARE(found->message, message);
    }

    // The row follows Claude Code's registry as its status changes: asked about a fetch, then
    // allowed, then asked about the next one.
    void claudeRegistryStatusLeadsTheRow()
    {
        const QString cwd = folder("claude-registry");
        const QString id = "6c1a4d2f-9e3b-4a7c-8d1f-2b3c4d5e6f70";
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const QString projects = TestHome::path() + "/.claude/projects/claude-registry";
        QDir(projects).removeRecursively();
        const QJsonObject fetch{{"type", "assistant"},
                                {"timestamp", now.addSecs(-4).toString(Qt::ISODateWithMs)},
                                {"message", QJsonObject{{"role", "assistant"}, {"content", QJsonArray{QJsonObject{{"type", "tool_use"}, {"id", "toolu_7"}, {"name", "WebFetch"}, {"input", QJsonObject{{"url", "https://example.org"}}}}}}}}};
        QVERIFY(startAgent("exec -a claude @idle@ --session-id " + id, cwd, projects + "/" + id + ".jsonl",
                           QJsonDocument(fetch).toJson(QJsonDocument::Compact) + '\n'));

        AgentStore store;
        store.connectSystem(std::make_shared<NoWindows>());
        const auto any = [](const AgentSession&) { return true; };
        const auto seen = tickUntil(store, "claude:" + id, any);
        QVERIFY(seen);
        const qint32 pid = *seen->pid;
        const auto reaches = [&](const char* status, AgentState state) {
            if (!writeClaudeRegistry(pid, id, cwd, status))
                return std::optional<AgentSession>();
            return tickUntil(store, "claude:" + id, [&](const AgentSession& s) { return s.state == state; });
        };
        auto row = reaches("waiting", AgentState::needsApproval);
        QVERIFY(row);
        QCOMPARE(row->state, AgentState::needsApproval);
        QCOMPARE(row->message, QString("Wants to run WebFetch https://example.org"));
        row = reaches("busy", AgentState::working);
        QVERIFY(row);
        QCOMPARE(row->state, AgentState::working);
        QCOMPARE(row->message, QString("Running WebFetch"));
        row = reaches("waiting", AgentState::needsApproval);
        QVERIFY(row);
        QCOMPARE(row->state, AgentState::needsApproval);
    }

    // OpenCode in a terminal with the plug-in installed, which sends the session's title in
    // "session.updated": the row shows that title through every scan of the process, and the new
    // one when the session is renamed.
    void openCodeRowShowsTheSessionTitle()
    {
        QVERIFY(OpenCodePlugin::install());
        HookFixture::pretendRunning();
        const QString cwd = folder("opencode-title");
        const QString renamed = m_dir + "/opencode-renamed";
        QFile::remove(renamed);
        // OpenCode's events as it hands them to its plug-ins, then a rename once told.
        const QString driver = m_dir + "/opencode-driver.mjs";
        QVERIFY(AtomicFile::write(driver, R"JS(import { pathToFileURL } from "node:url";
import fs from "node:fs";
const [plugin, renamed] = process.argv.slice(2);
const { HalvanePlugin } = await import(pathToFileURL(plugin).href);
const hooks = await HalvanePlugin({ directory: process.cwd() });
const info = (title) => ({ info: { id: "ses_4f2a", projectID: "p1", directory: process.cwd(), title, version: "1.19.5" } });
const send = (type, properties) => hooks.event({ event: { type, properties } });
await send("session.created", info("New session - 2026-11-25T10:00:00.000Z"));
await send("session.status", { sessionID: "ses_4f2a", status: { type: "busy" } });
await send("session.updated", info("Refactor the parser"));
await send("session.status", { sessionID: "ses_4f2a", status: { type: "idle" } });
await send("session.idle", { sessionID: "ses_4f2a" });
while (!fs.existsSync(renamed)) await new Promise((done) => setTimeout(done, 50));
await send("session.updated", info("Refactor the lexer"));
setInterval(() => {}, 60000);
)JS"));
        start("exec -a opencode node " + sh(driver) + " " + sh(OpenCodePlugin::pluginFile()) + " " + sh(renamed), cwd);

        AgentStore store;
        store.connectSystem(std::make_shared<NoWindows>());
        const QString key = "opencode:ses_4f2a";
        auto row = tickUntil(store, key, [](const AgentSession& s) { return s.title.has_value(); });
        QVERIFY(row);
        QCOMPARE(row->title, QString("Refactor the parser"));
        // Scans of the process come after the event: each writes the scan's record once merged.
        const QString debug = Paths::root() + "/debug-agents";
        QVERIFY(AtomicFile::write(debug, {}));
        const auto merged = [&] {
            QFile::remove(debug + ".txt");
            return QTest::qWaitFor(
                [&] {
                    store.tick();
                    return QFile::exists(debug + ".txt");
                },
                30000);
        };
        QVERIFY(merged() && merged());
        row = store.session(key);
        QVERIFY(row);
        QCOMPARE(row->title, QString("Refactor the parser"));
        QCOMPARE(row->cwd, cwd);

        QVERIFY(AtomicFile::write(renamed, {}));
        row = tickUntil(store, key, [](const AgentSession& s) { return s.title != QString("Refactor the parser"); });
        QVERIFY(row);
        QCOMPARE(row->title, QString("Refactor the lexer"));
        QVERIFY(merged());
        QCOMPARE(store.session(key)->title, QString("Refactor the lexer"));
        QFile::remove(debug);
        int rows = 0;
        for (const AgentSession& session : store.sessions())
            rows += session.kind == AgentKind::opencode;
        QCOMPARE(rows, 1);
    }

    void withoutTerminalOnlyUnderADesktopApp()
    {
        const QString cwd = folder("hosted");
        // The working folder's project holds a fresh transcript.
        QString project = cwd;
        project.replace('/', '-').replace('.', '-');
        const QString projects = TestHome::path() + "/.claude/projects/" + project;
        QDir().mkpath(projects);
        QFile::copy(TestPaths::fixture("/agents/claude-session.jsonl"), projects + "/hosted-1.jsonl");
        QFile(projects + "/hosted-1.jsonl").setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        QFile touch(projects + "/hosted-1.jsonl");
        QVERIFY(touch.open(QIODevice::ReadWrite));
        touch.setFileTime(QDateTime::currentDateTimeUtc(), QFileDevice::FileModificationTime);
        touch.close();

        // Under a plain shell: not a session.
        start("(exec -a claude sleep 300) & wait", cwd, false);
        ProcessScanner scanner;
        QVERIFY(runsIn("claude", cwd)); // there to be found
        QCOMPARE(find(scanner, cwd, 3), std::nullopt);
        cleanup();

        // Under a program with a desktop file: a session with the newest transcript.
        const QString editor = desktopApp("fake-editor");
        QVERIFY(!editor.isEmpty());
        auto* p = new QProcess(this);
        p->setWorkingDirectory(cwd);
        p->start("setsid", {"-w", editor, "-c", "(exec -a claude sleep 300) & (exec -a claude /usr/bin/python3 -c \"import time; time.sleep(300)\" -p) & wait"});
        QVERIFY(p->waitForStarted());
        m_running.append(p);
        const auto item = find(scanner, cwd);
        QVERIFY(item);
        QCOMPARE(item->sessionId, QString("hosted-1"));
        QCOMPARE(item->hostBundleId, std::nullopt);
        QCOMPARE(item->activity, ProcessScanner::Activity::of(ProcessScanner::Activity::Kind::replied));
        int count = 0;
        for (const Item& i : scanner.scanNow())
            count += i.cwd == cwd;
        QCOMPARE(count, 1); // the "-p" run is left out
    }

    void codexAppServerUnderADesktopApp()
    {
        // Rollouts as Codex writes them, each naming its session's folder on its first line.
        const QString sessions = TestHome::path() + "/.codex/sessions/2026/02/03";
        QDir().mkpath(sessions);
        QFile fixture(TestPaths::fixture("/agents/codex-rollout.jsonl"));
        QVERIFY(fixture.open(QIODevice::ReadOnly));
        const QByteArray lines = fixture.readAll();
        const QDateTime base = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), Qt::UTC);
        auto rollout = [&](const QString& tag, const QString& uuid, qint64 age) {
            const QString cwd = folder("app-codex-" + tag);
            const QString path = sessions + "/rollout-2026-02-03T10-00-00-" + uuid + ".jsonl";
            QFile file(path);
            if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                file.write(QByteArray(lines).replace("/home/dev/shop", cwd.toUtf8()));
                file.flush();
                file.setFileTime(base.addSecs(-age), QFileDevice::FileModificationTime);
            }
            return path;
        };
        const QString fresh = rollout("fresh", "0199b000-0000-7000-8000-00000000000a", 60);
        const QString hourOld = rollout("hour", "0199b000-0000-7000-8000-00000000000b", 3600);
        const QString stale = rollout("stale", "0199b000-0000-7000-8000-00000000000c", 4 * 3600);
        const QString plain = rollout("plain", "0199b000-0000-7000-8000-00000000000d", 60);
        QDir().mkpath(m_dir + "/app-codex-fresh/.git");
        QFile head(m_dir + "/app-codex-fresh/.git/HEAD");
        QVERIFY(head.open(QIODevice::WriteOnly));
        head.write("ref: refs/heads/dark-mode\n");
        head.close();

        // The app server holds the fresh rollout twice; a codex beside it without "app-server"
        // holds another one.
        const QString idle = "/usr/bin/python3 -c 'import time; time.sleep(300)'";
        const QString server = "(exec -a codex " + idle + " app-server 3<" + sh(fresh) + " 4<" + sh(hourOld) + " 5<"
            + sh(stale) + " 6<" + sh(fresh) + ") & (exec -a codex " + idle + " proto 7<"
            + sh(plain) + ") & wait";
        const QStringList ours{fresh, hourOld, stale, plain};
        auto scanOurs = [&](ProcessScanner& scanner, const QDateTime& now) {
            QList<Item> found;
            for (const Item& item : scanner.scanNow(now))
                if (item.transcript && ours.contains(*item.transcript))
                    found.append(item);
            return found;
        };
        ProcessScanner scanner;

        // Not under an application, or under a terminal only (known by its executable, or by
        // the window class its desktop file names): nothing.
        const QStringList notApps{copyOf("/bin/bash", m_dir + "/apps/plain-shell"),
                                  desktopApp("gnome-terminal-server", "gnome-terminal-server"),
                                  desktopApp("packaged-konsole", "konsole")};
        for (const QString& program : notApps) {
            startUnder(program, server);
            QVERIFY(waitForCodex(program, "app-server"));
            QVERIFY(waitForCodex(program, "proto"));
            QVERIFY2(scanOurs(scanner, base).isEmpty(), qPrintable(program));
            cleanup();
        }

        // Under a desktop application: one item per fresh rollout, the stale one left out.
        startUnder(desktopApp("fake-codex-app"), server);
        QList<Item> found;
        (void)QTest::qWaitFor([&] { return (found = scanOurs(scanner, base)).size() >= 2; }, 5000);
        std::sort(found.begin(), found.end(), [](const Item& a, const Item& b) { return a.cwd < b.cwd; });
        QCOMPARE(found.size(), 2);
        QCOMPARE(found.at(0).transcript, fresh);
        QCOMPARE(found.at(1).transcript, hourOld);
        QCOMPARE(found.at(0).pid, found.at(1).pid);
        QCOMPARE(Processes::arguments(found.at(0).pid).value(0), QString("codex"));
        const Item& item = found.at(0);
        QCOMPARE(item.kind, AgentKind::codex);
        QCOMPARE(item.cwd, m_dir + "/app-codex-fresh");
        QCOMPARE(item.sessionId, QString("0199b000-0000-7000-8000-00000000000a"));
        QCOMPARE(item.modified, base.addSecs(-60));
        QCOMPARE(item.title, QString("Add a dark mode toggle to the settings page"));
        QCOMPARE(item.activity, ProcessScanner::Activity::approval("git push"));
        QCOMPARE(item.branch, QString("dark-mode"));
        QCOMPARE(item.hostBundleId, std::nullopt);
        QCOMPARE(item.focus, std::nullopt);
        QCOMPARE(found.at(1).cwd, m_dir + "/app-codex-hour");

        // The hour-old rollout counts until it is three hours old.
        QCOMPARE(scanOurs(scanner, base.addSecs(7199)).size(), 2);
        found = scanOurs(scanner, base.addSecs(7200));
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.at(0).transcript, fresh);
    }

    void goneAndForeignProcessesAreSkipped()
    {
        const QString cwd = folder("gone");
        QProcess* p = start("exec -a claude sleep 300", cwd);
        ProcessScanner scanner;
        const auto item = find(scanner, cwd);
        QVERIFY(item);
        ::kill(pid_t(item->pid), SIGKILL);
        p->waitForFinished(3000);
        QTRY_VERIFY(!Processes::alive(item->pid) || !find(scanner, cwd, 1));
        QCOMPARE(find(scanner, cwd, 1), std::nullopt);
        QCOMPARE(Processes::info(item->pid), std::nullopt);
        QCOMPARE(Processes::arguments(item->pid), QStringList());
        QCOMPARE(Processes::cwd(item->pid), std::nullopt);

        if (::getuid() != 0)
            QSKIP("another user's process needs root to start");
        const QString other = folder("other");
        QFile::setPermissions(other, QFile::Permissions(0x7777));
        start("exec setpriv --reuid=65534 --regid=65534 --clear-groups bash -c 'exec -a claude sleep 300'", other);
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (qint32 pid : Processes::allPids())
                    if (Processes::cwd(pid) == other && Processes::arguments(pid).value(0) == "claude")
                        return true;
                return false;
            }(),
            5000);
        QCOMPARE(find(scanner, other, 1), std::nullopt);
    }

    // The pid of a process started in `cwd` that runs as `name` (its first argument, or its
    // executable's name); 0 when none shows within five seconds.
    static qint32 pidOf(const QString& cwd, const QString& name)
    {
        qint32 found = 0;
        const bool shown = QTest::qWaitFor(
            [&] {
                for (qint32 pid : Processes::allPids())
                    if (Processes::cwd(pid) == cwd
                        && (Processes::arguments(pid).value(0) == name
                            || Processes::executablePath(pid).endsWith("/" + name)))
                        found = pid;
                return found != 0;
            },
            5000);
        return shown ? found : 0;
    }

    static QList<Item> scanIn(ProcessScanner& scanner, const QString& cwd, const QDateTime& now)
    {
        QList<Item> items = scanner.scanNow(now);
        items.removeIf([&](const Item& item) { return item.cwd != cwd; });
        return items;
    }

    void laterScansSeeWhatChanged()
    {
        // Later scans pass over the processes they found to be no agent; an hour on, every
        // process the first scan saw is long settled.
        ProcessScanner scanner;
        const QDateTime first = QDateTime::currentDateTimeUtc();
        const QDateTime later = first.addSecs(3600);
        scanner.scanNow(first);

        // An agent started after the first scan is found, and dropped once it exits.
        const QString cwd = folder("started-later");
        QProcess* agent = start("exec -a claude sleep 300", cwd);
        const qint32 pid = pidOf(cwd, "claude");
        QVERIFY(pid);
        QCOMPARE(scanIn(scanner, cwd, later).size(), 1);
        ::kill(pid_t(pid), SIGKILL);
        agent->waitForFinished(3000);
        QTRY_VERIFY(!Processes::alive(pid));
        QCOMPARE(scanIn(scanner, cwd, later), QList<Item>());

        // A process passed over for long that starts an agent in its place is found within
        // the turns in which every passed-over process is read again.
        const QString waiting = folder("exec-later");
        const QString fifo = waiting + "/go";
        QFile::remove(fifo);
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        start("read -r _ < " + sh(fifo) + "; exec -a claude sleep 300", waiting);
        const qint32 shell = pidOf(waiting, "bash");
        QVERIFY(shell);
        scanner.scanNow(first);
        QCOMPARE(scanIn(scanner, waiting, later), QList<Item>());
        QFile go(fifo);
        QVERIFY(go.open(QIODevice::WriteOnly));
        go.write("\n");
        go.close();
        QTRY_COMPARE(Processes::arguments(shell).value(0), QString("claude"));
        int scans = 1;
        while (scanIn(scanner, waiting, later).isEmpty() && scans < 20)
            ++scans;
        QVERIFY2(scans < 20, "not found in 20 scans");

        // A pid that another process took over is read again: at once where the ids ran on as
        // the kernel hands them out, else (the next id set by hand, as here, while other
        // processes kept starting) at the latest when /proc is listed whole again, once in 10 scans.
        if (::getuid() != 0)
            QSKIP("giving a new process a chosen pid needs root");
        const QString before = folder("pid-before");
        const QString after = folder("pid-after");
        qint32 reused = 0;
        bool taken = false;
        for (int attempt = 0; attempt < 20 && !taken; ++attempt) {
            QProcess* old = start("exec -a claudette sleep 300", before);
            reused = pidOf(before, "claudette");
            QVERIFY(reused > 3);
            scanner.scanNow(first);
            QCOMPARE(scanIn(scanner, before, later), QList<Item>());
            ::kill(pid_t(reused), SIGKILL); // `script` reaps it, so the pid is free again
            old->waitForFinished(3000);
            QTRY_VERIFY(::kill(pid_t(reused), 0) != 0);
            if (::kill(pid_t(reused - 1), 0) == 0)
                continue; // `script` needs the pid before it
            QFile last("/proc/sys/kernel/ns_last_pid");
            if (!last.open(QIODevice::WriteOnly))
                QSKIP("the kernel doesn't let this test choose the next pid");
            last.write(QByteArray::number(reused - 2));
            last.close();
            // `script` takes the pid before the old one, its shell (which runs the agent) the old one.
            QProcess* p = start("exec -a claude sleep 300", after);
            const qint32 got = pidOf(after, "claude");
            taken = got == reused;
            if (!taken && got > 0) { // never 0: that would be this test's own group
                ::kill(pid_t(got), SIGKILL);
                p->waitForFinished(3000);
            }
        }
        if (!taken)
            QSKIP("other processes kept taking the pid first");
        QList<Item> found;
        for (int turn = 0; turn < 11 && found.isEmpty(); ++turn)
            found = scanIn(scanner, after, later);
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.at(0).pid, reused);
    }

    void aNewAgentsThreadsAreNotAgents()
    {
        // A later scan reads the ids handed out since the last one by themselves; /proc also
        // answers for a thread's id, which must not read as a second agent.
        ProcessScanner scanner;
        const QDateTime later = QDateTime::currentDateTimeUtc().addSecs(3600);
        scanner.scanNow(later);
        const QString cwd = folder("threaded");
        start("exec -a claude /usr/bin/python3 -c 'import threading, time\n"
              "for _ in range(3): threading.Thread(target=time.sleep, args=(300,), daemon=True).start()\n"
              "time.sleep(300)'",
              cwd);
        const qint32 pid = pidOf(cwd, "claude");
        QVERIFY(pid);
        QTRY_COMPARE(QDir(QString("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 4);
        const QList<Item> found = scanIn(scanner, cwd, later);
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.at(0).pid, pid);
    }

    void theTreeIsKeptAcrossListings()
    {
        // The app a test starts sees only the processes under the test, and each listing keeps
        // the answers of the one before: a process started since, two levels down, is listed,
        // reading it alone (as a later scan reads a new id) agrees, and the test's own parent,
        // listed or read alone before or after, never is.
        QVERIFY(qEnvironmentVariableIsSet("HALVANE_PROCESS_TREE"));
        const qint32 outside = qint32(::getppid());
        const auto serialOf = [](qint32 pid) -> std::optional<quint64> {
            for (const Processes::Listed& entry : Processes::list())
                if (entry.pid == pid)
                    return entry.serial;
            return std::nullopt;
        };
        QCOMPARE(Processes::listed(outside), std::nullopt);
        QCOMPARE(serialOf(outside), std::nullopt);
        const QString cwd = folder("tree");
        start("exec -a treeagent sleep 300", cwd);
        const qint32 pid = pidOf(cwd, "treeagent");
        QVERIFY(pid);
        const std::optional<quint64> serial = serialOf(pid);
        QVERIFY(serial);
        const std::optional<Processes::Listed> alone = Processes::listed(pid);
        QVERIFY(alone);
        QCOMPARE(alone->serial, *serial);
        QCOMPARE(Processes::listed(outside), std::nullopt);
        QCOMPARE(serialOf(outside), std::nullopt);
    }

    void anExitIsSeenWhileNoProcessStarts()
    {
        // A scan while no process has started since the last one reads the last listing of
        // /proc again: an agent that exited in between must still be dropped, and one that
        // runs on must still be found. The machine's count of started processes is held still.
        ProcessScanner scanner;
        scanner.setForkCount([] { return std::optional<quint64>(1); });
        const QDateTime later = QDateTime::currentDateTimeUtc().addSecs(3600);
        const QString stays = folder("quiet-stays");
        const QString exits = folder("quiet-exits");
        start("exec -a claude sleep 300", stays);
        QProcess* agent = start("exec -a claude sleep 300", exits);
        const qint32 pid = pidOf(exits, "claude");
        QVERIFY(pid && pidOf(stays, "claude"));
        QCOMPARE(scanIn(scanner, exits, later).size(), 1);
        ::kill(pid_t(pid), SIGKILL);
        agent->waitForFinished(3000);
        QTRY_VERIFY(!Processes::alive(pid));
        QCOMPARE(scanIn(scanner, exits, later), QList<Item>());
        QCOMPARE(scanIn(scanner, stays, later).size(), 1);
    }

    void scanDeliversOnTheCallersThread()
    {
        ProcessScanner scanner;
        QThread* delivered = nullptr;
        bool done = false;
        scanner.scan([&](const QList<Item>&) {
            delivered = QThread::currentThread();
            done = true;
        });
        QTRY_VERIFY(done);
        QCOMPARE(delivered, QThread::currentThread());
    }

    void argValues_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<std::optional<QString>>("value");
        const QStringList names{"--session-id", "--resume", "-r"};
        QTest::newRow("separate") << QStringList{"claude", "-r", "x"} << std::optional<QString>("x");
        QTest::newRow("equals") << QStringList{"claude", "--session-id=y"} << std::optional<QString>("y");
        QTest::newRow("dash follows") << QStringList{"claude", "--resume", "--x"} << std::optional<QString>();
        QTest::newRow("last") << QStringList{"claude", "--resume"} << std::optional<QString>();
        QTest::newRow("none") << QStringList{"claude"} << std::optional<QString>();
    }

    void argValues()
    {
        QFETCH(QStringList, args);
        QFETCH(std::optional<QString>, value);
        QCOMPARE(ProcessScanner::argValue(args, {"--session-id", "--resume", "-r"}), value);
    }

    void hostFromEnvironment()
    {
        const QString cli = copyOf("/bin/true", m_dir + "/tools/cmux");
        const QString orcaBin = folder("Orca.app/Contents/Resources/bin");
        copyOf("/bin/true", orcaBin + "/orca");
        using Env = QHash<QString, QString>;
        QCOMPARE(ProcessScanner::host({}, "pts/1"), std::make_pair(std::optional<QString>(), std::optional<FocusTarget>()));
        auto cmux = ProcessScanner::host(Env{{"CMUX_WORKSPACE_ID", "ws"}, {"CMUX_BUNDLED_CLI_PATH", cli}, {"CMUX_PANEL_ID", "p1"}}, QString("pts/4"));
        QCOMPARE(cmux.first, QString("com.cmuxterm.app"));
        const FocusTarget cmuxTarget{FocusTarget::Cmux{cli, "ws", QString("p1"), QString("pts/4")}};
        QCOMPARE(cmux.second, cmuxTarget);
        auto missingTool = ProcessScanner::host(Env{{"CMUX_WORKSPACE_ID", "ws"}, {"CMUX_BUNDLE_ID", "b"}, {"CMUX_BUNDLED_CLI_PATH", m_dir + "/none"}}, std::nullopt);
        QCOMPARE(missingTool.first, QString("b"));
        QCOMPARE(missingTool.second, std::nullopt);
        auto emptyWorkspace = ProcessScanner::host(Env{{"CMUX_WORKSPACE_ID", ""}, {"__CFBundleIdentifier", "x.y"}}, std::nullopt);
        QCOMPARE(emptyWorkspace.first, QString("x.y"));
        auto orca = ProcessScanner::host(Env{{"TERM_PROGRAM", "ghostty"}, {"ORCA_TERMINAL_HANDLE", "h7"}, {"ORCA_CLI_BIN_DIR", orcaBin}}, std::nullopt);
        const FocusTarget orcaTarget{FocusTarget::Orca{orcaBin + "/orca", "h7"}};
        QCOMPARE(orca.second, orcaTarget);
        QCOMPARE(orca.first, std::nullopt); // no Info.plist in that bundle
        QCOMPARE(ProcessScanner::host(Env{{"WINDOWID", "123"}}, std::nullopt).first, QString("x11:123"));
    }

    void settleDuplicates()
    {
        auto item = [](AgentKind kind, qint32 pid, const char* sid, bool hosted = false, qint32 parent = 1) {
            Item i;
            i.kind = kind;
            i.pid = pid;
            if (sid)
                i.sessionId = QString(sid);
            if (hosted)
                i.hostBundleId = QString("x11:1");
            i.ancestors = {parent};
            return i;
        };
        // Hosted wins over the hostless twin; the first of two terminal twins wins; a wrapper
        // whose child is the same agent goes; kinds don't collide.
        const QList<Item> items{item(AgentKind::claude, 10, "s"), item(AgentKind::claude, 11, "s", true),
                                item(AgentKind::codex, 12, "t"), item(AgentKind::codex, 13, "t"),
                                item(AgentKind::opencode, 14, "t"), item(AgentKind::codex, 20, nullptr),
                                item(AgentKind::codex, 21, "u", false, 20), item(AgentKind::claude, 30, nullptr)};
        QList<qint32> pids;
        for (const Item& i : ProcessScanner::settle(items))
            pids.append(i.pid);
        QCOMPARE(pids, (QList<qint32>{11, 12, 14, 21, 30}));
    }
};

HALVANE_TEST_MAIN(TestProcessScanner)
#include "tst_processscanner.moc"
