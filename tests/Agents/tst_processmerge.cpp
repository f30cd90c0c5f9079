// The merge of scanned processes into the session table: states from transcript activity and
// its age, re-keying, hook-driven sessions, dismissal, ended processes and the debug record.
#include "Agents/AgentStore.h"
#include "Agents/ProcessMerge.h"
#include "Platform/Apps/AppWindows.h"
#include "SpoolFixture.h"
#include "Support/Fmt.h"
#include "TestHome.h"

#include <QProcess>

using namespace SpoolFixture;
using Item = ProcessScanner::Item;
using Activity = ProcessScanner::Activity;
// Lets a row of the test table carry this type: QTest keeps column values by their metatype, and
// QFETCH takes them back by it.
Q_DECLARE_METATYPE(std::optional<Activity>)

namespace {

// Reports no windows and ignores requests to activate one, so that results don't depend on the
// desktop the tests run on.
class NoWindows final : public AppWindows {
public:
    QList<Window> windows() const override { return {}; }
    void activate(quint32) const override { }
};

// Builds a scan result by hand. Without an activity, the age is ignored and the times and
// transcript keep their defaults. A test that merges at a fixed time passes the same time as `at`,
// otherwise the age is counted from the moment of the call.
Item item(AgentKind kind, qint32 pid, std::optional<QString> sid, std::optional<Activity> activity = {},
          double age = 0, const QDateTime& at = now())
{
    Item i;
    i.kind = kind;
    i.pid = pid;
    i.cwd = "/home/dev/app";
    i.sessionId = sid;
    i.activity = activity;
    if (activity) {
        // Age is in seconds, the offset in milliseconds: 3 puts the activity 3000 ms before `at`.
        i.activityAt = at.addMSecs(qint64(-age * 1000));
        i.modified = i.activityAt;
        i.transcript = "/t.jsonl";
    }
    i.title = "Title";
    i.branch = "main";
    i.ancestors = {1000, 999};
    return i;
}

} // namespace

// Each test hands ProcessMerge::merge made-up items and a time of its own choosing, then reads the
// store. As the time is an argument, a minute can pass between two merges without any waiting.
class TestProcessMerge : public QObject {
    Q_OBJECT

    std::unique_ptr<AgentStore> m_store;
    // Counts sessionNeedsUser signals from the current store; init() sets it back to zero.
    int m_alerts = 0;

private slots:
    // QTest runs this before every test function and every row of a table, so each starts with a
    // new store. The events folder and the debug marker live on disk and would outlast the old
    // store, so they are removed first.
    void init()
    {
        QDir(Paths::events()).removeRecursively();
        QFile::remove(Paths::root() + "/debug-agents");
        m_store = std::make_unique<AgentStore>();
        m_store->setAppWindows(std::make_shared<NoWindows>());
        m_alerts = 0;
        QObject::connect(m_store.get(), &AgentStore::sessionNeedsUser, [this](const AgentSession&) { ++m_alerts; });
    }

    // The ages lie on both sides of the points where a state changes. A reply is still being
    // written at 3 s, done at 10 s and idle at 61 s, while a finished turn is done at 2 s already.
    // An approval keeps its state at 40 s but alerts only when it is fresh, as at 10 s.
    void statesFromActivityAndAge_data()
    {
        // The names must match those in QFETCH, and each row must give its values in this order
        // and with these types.
        QTest::addColumn<std::optional<Activity>>("activity");
        QTest::addColumn<double>("age");
        QTest::addColumn<AgentState>("state");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("alerts");
        using K = Activity::Kind;
        QTest::newRow("tool 10 s") << std::optional(Activity::tool("Bash")) << 10.0 << AgentState::working << "Running Bash" << 0;
        // 1860 s is 31 minutes. The message names the time of the last activity, so the expected
        // text is worked out from the same age.
        QTest::newRow("tool 31 min") << std::optional(Activity::tool("Bash")) << 1860.0 << AgentState::idle
                                     << "No activity since " + Fmt::date(now().addSecs(-1860), Fmt::DateStyle::none, Fmt::DateStyle::shortStyle) << 0;
        QTest::newRow("thinking") << std::optional(Activity::of(K::thinking)) << 1.0 << AgentState::working << "Thinking…" << 0;
        QTest::newRow("replied 3 s") << std::optional(Activity::of(K::replied)) << 3.0 << AgentState::working << "Writing…" << 0;
        QTest::newRow("replied 10 s") << std::optional(Activity::of(K::replied)) << 10.0 << AgentState::done << "Finished. Your turn." << 0;
        QTest::newRow("finished 2 s") << std::optional(Activity::of(K::finished)) << 2.0 << AgentState::done << "Finished. Your turn." << 0;
        QTest::newRow("replied 61 s") << std::optional(Activity::of(K::replied)) << 61.0 << AgentState::idle << "Waiting for your next prompt" << 0;
        QTest::newRow("approval 10 s") << std::optional(Activity::approval("git push")) << 10.0 << AgentState::needsApproval << "Wants to run git push" << 1;
        QTest::newRow("approval 40 s") << std::optional(Activity::approval("git push")) << 40.0 << AgentState::needsApproval << "Wants to run git push" << 0;
        QTest::newRow("interrupted") << std::optional(Activity::of(K::interrupted)) << 5.0 << AgentState::idle << "Interrupted" << 0;
    }

    void statesFromActivityAndAge()
    {
        QFETCH(std::optional<Activity>, activity);
        QFETCH(double, age);
        QFETCH(AgentState, state);
        QFETCH(QString, message);
        QFETCH(int, alerts);
        const Item i = item(AgentKind::codex, 4242, QString("sid-1"), activity, age);
        ProcessMerge::merge(*m_store, {i}, now());
        const auto s = m_store->session("codex:sid-1");
        QVERIFY(s);
        QCOMPARE(s->state, state);
        QCOMPARE(s->message, message);
        // The row carries the time of the activity, not that of the scan that found it.
        QCOMPARE(s->updated, *i.activityAt);
        QCOMPARE(s->pid, 4242);
        QCOMPARE(s->title, QString("Title"));
        QCOMPARE(s->branch, QString("main"));
        QCOMPARE(m_alerts, alerts);
        QCOMPARE(m_store->sessions().size(), 1);
    }

    // The same item is merged three times and only the clock moves. Its activity is 3 s old at
    // first, then 3 + 7 = 10 s, then 3 + 58 = 61 s: writing, done, idle.
    void doneClearsSeenAndSettles()
    {
        const auto replied = Activity::of(Activity::Kind::replied);
        const QDateTime at = now();
        ProcessMerge::merge(*m_store, {item(AgentKind::claude, 7, QString("s"), replied, 3, at)}, at);
        QCOMPARE(m_store->session("claude:s")->message, QString("Writing…"));
        // Marked before the turn ends, so that the unseen flag checked below comes from the change
        // to done.
        m_store->markSeen();
        ProcessMerge::merge(*m_store, {item(AgentKind::claude, 7, QString("s"), replied, 3, at)}, at.addSecs(7));
        QCOMPARE(m_store->session("claude:s")->state, AgentState::done);
        QCOMPARE(m_store->session("claude:s")->seen, false);
        ProcessMerge::merge(*m_store, {item(AgentKind::claude, 7, QString("s"), replied, 3, at)}, at.addSecs(58));
        QCOMPARE(m_store->session("claude:s")->state, AgentState::idle);
    }

    void processKeyAndRekeying()
    {
        // OpenCode without a session id: its process key, and the same state on every scan.
        ProcessMerge::merge(*m_store, {item(AgentKind::opencode, 31, std::nullopt)}, now());
        auto s = m_store->session("opencode-pid:31");
        QVERIFY(s);
        QCOMPARE(s->sessionId, QString("pid 31"));
        QCOMPARE(s->message, QString("Waiting for a prompt"));

        // Claude first without, then with its session id: re-keyed with its history.
        Item first = item(AgentKind::claude, 40, std::nullopt, Activity::tool("Edit"), 2);
        ProcessMerge::merge(*m_store, {first}, now());
        const auto before = m_store->session("claude-pid:40");
        QVERIFY(before);
        QCOMPARE(before->state, AgentState::working);
        // This item has no activity, so the working state and "Running Edit" expected below can
        // only come from the row kept under the process key.
        Item later = item(AgentKind::claude, 40, QString("abc"));
        ProcessMerge::merge(*m_store, {later}, now().addSecs(3));
        QVERIFY(!m_store->session("claude-pid:40"));
        const auto after = m_store->session("claude:abc");
        QVERIFY(after);
        QCOMPARE(after->sessionId, QString("abc"));
        QCOMPARE(after->state, AgentState::working);
        QCOMPARE(after->message, QString("Running Edit"));
        QCOMPARE(after->stateSince, before->stateSince);
        QCOMPARE(after->pid, 40);
        QCOMPARE(after->seen, false);
    }

    // The scan's finished activity would by itself make the session done. The state and message
    // from the hook's event must win, while the scan still adds the process id and branch.
    void hookSessionsKeepTheirState()
    {
        // A real process, because the last steps depend on whether the session's process is alive.
        QProcess live;
        live.start("sleep", {"30"});
        QVERIFY(live.waitForStarted());
        const qint32 pid = qint32(live.processId());
        write(claude({{"session_id", "hk"}, {"hook_event_name", "UserPromptSubmit"}, {"prompt", "go"}}), now().addSecs(-1));
        m_store->processEvents(AgentStore::noLimit, now());
        const AgentSession hooked = *m_store->session("claude:hk");
        ProcessMerge::merge(*m_store, {item(AgentKind::claude, pid, QString("hk"), Activity::of(Activity::Kind::finished), 1)}, now());
        auto s = m_store->session("claude:hk");
        QCOMPARE(s->state, hooked.state);
        QCOMPARE(s->message, hooked.message);
        QCOMPARE(s->pid, pid);
        QCOMPARE(s->branch, QString("main"));
        // Missed by a scan while its process lives: it stays; once the process is gone: it goes.
        ProcessMerge::merge(*m_store, {}, now());
        QVERIFY(m_store->session("claude:hk"));
        live.kill();
        // Also collects the killed child; until then its process id would still exist as a zombie.
        live.waitForFinished();
        ProcessMerge::merge(*m_store, {}, now());
        QVERIFY(!m_store->session("claude:hk"));
    }

    // Codex reports through the app-server its sessions share: its notifications and hooks name
    // the thread and folder, never the terminal. The terminal's Codex joins the session it
    // reported by thread, else by folder, so that the row (and its jump) has the terminal's
    // process; it stays joined on later scans.
    void codexReportsMeetTheirTerminal()
    {
        const auto notify = [](const char* thread, const char* cwd) {
            return QJsonObject{{"agent", "codex"},
                               {"payload", QJsonObject{{"type", "agent-turn-complete"}, {"thread-id", thread}, {"cwd", cwd}}}};
        };
        write(notify("t-one", "/home/dev/app"), now().addSecs(-3));
        write(notify("t-two", "/home/dev/other"), now().addSecs(-2));
        m_store->processEvents(AgentStore::noLimit, now());
        QCOMPARE(m_store->sessions().size(), 2);
        const Item byThread = item(AgentKind::codex, 4301, QString("t-one"));
        // No session id, so the folder is the only link to t-two. The default folder of item() is
        // the one t-one reported, hence the change.
        Item byFolder = item(AgentKind::codex, 4302, std::nullopt);
        byFolder.cwd = "/home/dev/other";
        for (int scan = 0; scan < 2; ++scan) {
            ProcessMerge::merge(*m_store, {byThread, byFolder}, now().addSecs(scan));
            // Still two: neither terminal may add a row of its own, such as codex-pid:4302.
            QCOMPARE(m_store->sessions().size(), 2);
            QCOMPARE(m_store->session("codex:t-one")->pid, 4301);
            QCOMPARE(m_store->session("codex:t-two")->pid, 4302);
            QCOMPARE(m_store->session("codex:t-two")->state, AgentState::done);
        }
    }

    void endedAndDismissedProcesses()
    {
        ProcessMerge::merge(*m_store, {item(AgentKind::codex, 50, QString("a")), item(AgentKind::codex, 51, QString("b"))}, now());
        QCOMPARE(m_store->sessions().size(), 2);
        m_store->dismiss(*m_store->session("codex:a"));
        ProcessMerge::merge(*m_store, {item(AgentKind::codex, 50, QString("a"))}, now());
        QVERIFY(!m_store->session("codex:a")); // dismissed, still running
        QVERIFY(!m_store->session("codex:b")); // ended
        // An empty scan, so that session a counts as gone before its id turns up again under
        // process 52.
        ProcessMerge::merge(*m_store, {}, now());
        ProcessMerge::merge(*m_store, {item(AgentKind::codex, 52, QString("a"))}, now());
        QVERIFY(m_store->session("codex:a")); // forgotten once gone, back with a new process
    }

    void debugRecordAndHostCache()
    {
        // The marker's existence is enough, its content stays empty; it must be there before the
        // merge that writes the record.
        QFile marker(Paths::root() + "/debug-agents");
        QDir().mkpath(Paths::root());
        QVERIFY(marker.open(QIODevice::WriteOnly));
        marker.close();
        QList<Item> items;
        for (int n = 0; n < 30; ++n) {
            // Only the first item gets a session id and an activity; the others show how missing
            // values are written.
            Item i = item(AgentKind::claude, 100 + n, n == 0 ? std::optional<QString>("0123456789") : std::nullopt,
                          n == 0 ? std::optional(Activity::tool("Bash")) : std::nullopt, 12);
            i.ancestors.clear();
            for (int a = 0; a < 16; ++a)
                i.ancestors.append(5000 + n * 16 + a);
            items.append(i);
        }
        ProcessMerge::merge(*m_store, items, now());
        QFile debug(Paths::root() + "/debug-agents.txt");
        QVERIFY(debug.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(debug.readAll()).split('\n');
        // One line per item and no newline at the end, which would make split() return a 31st,
        // empty one.
        QCOMPARE(lines.size(), 30);
        // The session id is cut to its first eight characters.
        QCOMPARE(lines.first(), QString("claude pid=100 sid=01234567 mtimeAgo=12s entryAgo=12s activity=tool(Bash) host=nil focus=nil"));
        // Without an activity both ages read -1s, although this item was built with an age of 12.
        QCOMPARE(lines.at(1), QString("claude pid=101 sid=nil mtimeAgo=-1s entryAgo=-1s activity=nil host=nil focus=nil"));
        QCOMPARE(m_store->hostCacheSize(), 0); // 480 ancestors looked up: emptied past 400
    }
};

HALVANE_TEST_MAIN(TestProcessMerge)
#include "tst_processmerge.moc"
