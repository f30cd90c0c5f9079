// The whole road on a real X server (a private Xvfb with openbox): fake agents started in two
// xterms appear as sessions within one tick, named after their terminal, written to
// debug-agents.txt; the jump raises the right xterm; a stopped agent leaves the list.
#include "Agents/AgentStore.h"
#include "Agents/ProcessScanner.h"
#include "Openbox.h"
#include "Platform/Apps/AppWindows.h"
#include "Platform/System/Processes.h"
#include "Platform/X11/X11Ewmh.h"
#include "Support/Paths.h"
#include "TestHome.h"
#include "XvfbTest.h"

#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <csignal>

// Drives one AgentStore against live X clients, so that process scanning, window lookup and window
// activation are checked together. The window manager is started first and the store is created
// last, because the test methods share both. Each method works in project folders with numbers of
// its own and finds sessions and processes by that folder, so rows left from an earlier method
// don't get in its way. What comes from another process or a background scan is polled for with a
// deadline instead of being read once.
class TestJumpOnScreen : public QObject {
    Q_OBJECT

    QProcess m_wm;
    // Each process has this object as its QObject parent, so the list is there to stop them, not
    // to own them.
    QList<QProcess*> m_terminals;
    std::unique_ptr<AgentStore> m_store;

    QString project(int n) const { return TestHome::path() + "/project-" + QString::number(n); }

    std::optional<AgentSession> sessionIn(const QString& cwd) const
    {
        // Hands out a copy, so a row found here stays usable after later ticks change the store's
        // list.
        for (const AgentSession& s : m_store->sessions())
            if (s.cwd == cwd)
                return s;
        return std::nullopt;
    }

    void startTerminal(int n)
    {
        QDir().mkpath(project(n));
        auto* xterm = new QProcess(this);
        xterm->setWorkingDirectory(project(n));
        // exec keeps the process id while bash turns into sleep, and -a makes "claude" its first
        // argument. The id that the scan reports is therefore the sleep itself, and killing it
        // leaves no shell behind.
        xterm->start("xterm", {"-T", "agent " + QString::number(n), "-e", "bash", "-c", "exec -a claude sleep 600"});
        QVERIFY(xterm->waitForStarted());
        m_terminals.append(xterm);
    }

private slots:
    void initTestCase()
    {
        QmlWarnings::failTest();
        QVERIFY(startOpenbox(m_wm));
        QDir().mkpath(Paths::root());
        QFile marker(Paths::root() + "/debug-agents");
        QVERIFY(marker.open(QIODevice::WriteOnly));
        marker.close();
        m_store = std::make_unique<AgentStore>();
        m_store->connectSystem(std::make_shared<AppWindows>());
    }

    void cleanupTestCase()
    {
        // The store goes before the terminals, so it no longer exists while they close.
        m_store.reset();
        for (QProcess* p : std::as_const(m_terminals)) {
            p->terminate();
            p->waitForFinished(3000);
        }
        m_wm.terminate();
        m_wm.waitForFinished(3000);
    }

    void init() { QmlWarnings::failTest(); }

    void agentsAppearAndTheJumpRaisesTheirTerminal()
    {
        startTerminal(1);
        startTerminal(2);
        // Both xterms are mapped and managed before the tick.
        QTRY_COMPARE_WITH_TIMEOUT(AppWindows().running("org.invisible-island.xterm").size(), 2, 10000);
        // A mapped xterm doesn't prove that its bash has already become the fake agent. This
        // separate scanner waits for both, because the single tick below would miss a late one.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                int agents = 0;
                ProcessScanner scanner;
                for (const auto& item : scanner.scanNow())
                    agents += item.cwd == project(1) || item.cwd == project(2);
                return agents == 2;
            }(),
            10000);

        m_store->tick(); // one tick: its scan runs in the background and merges on return
        QTRY_VERIFY_WITH_TIMEOUT(sessionIn(project(1)) && sessionIn(project(2)), 2000);
        const AgentSession one = *sessionIn(project(1));
        const AgentSession two = *sessionIn(project(2));
        // The id is built from the process id: 4711 gives "claude-pid:4711".
        QCOMPARE(one.id, "claude-pid:" + QString::number(*one.pid));
        QVERIFY(one.bundleId && one.bundleId->startsWith("x11:"));
        QCOMPARE(one.hostName, QString("XTerm"));
        QFile debug(Paths::root() + "/debug-agents.txt");
        QVERIFY(debug.open(QIODevice::ReadOnly));
        QVERIFY(debug.readAll().contains("claude pid=" + QByteArray::number(*one.pid)));

        const auto windows = AppWindows().running("org.invisible-island.xterm");
        // Needs a session whose bundleId is set and names an existing window, since both optionals
        // are dereferenced unchecked.
        const auto windowOf = [&](const AgentSession& s) { return AppWindows().window(*AppWindows::x11Window(*s.bundleId))->id; };
        // If both sessions led to one window, the checks of the active window below would prove
        // nothing.
        QVERIFY(windowOf(one) != windowOf(two));

        m_store->jump(one);
        QTRY_COMPARE_WITH_TIMEOUT(X11Ewmh::activeWindow(), windowOf(one), 5000);
        // This also takes the focus away from the first terminal, so the next jump back to it has
        // something to change.
        m_store->jump(two);
        QTRY_COMPARE_WITH_TIMEOUT(X11Ewmh::activeWindow(), windowOf(two), 5000);
        // Without the window's name, its process's ancestry finds the same terminal.
        AgentSession byAncestry = one;
        byAncestry.bundleId.reset();
        m_store->jump(byAncestry);
        QTRY_COMPARE_WITH_TIMEOUT(X11Ewmh::activeWindow(), windowOf(one), 5000);

        // Stopping the agent: gone after the next tick.
        ::kill(pid_t(*one.pid), SIGKILL);
        // kill() returns before the process is gone, and a scan made too early could still list
        // it.
        QTRY_VERIFY(!Processes::alive(*one.pid));
        m_store->tick();
        QTRY_VERIFY_WITH_TIMEOUT(!sessionIn(project(1)), 3000);
        QVERIFY(sessionIn(project(2)));
    }

    // Current Codex: the first session starts the app-server that holds every session's rollout
    // and reports for them all, from the first terminal's environment. Two sessions in one folder
    // each jump to their own terminal.
    void codexSessionsJumpToTheirOwnTerminal()
    {
        const QString cwd = project(3);
        QDir().mkpath(cwd);
        const QString day = TestHome::path() + "/.codex/sessions/" + QDate::currentDate().toString("yyyy/MM/dd");
        QDir().mkpath(day);
        // The final names contain thread ids made from the start times of processes that don't run
        // yet, hence these temporary ones. A descriptor opened on a file stays valid when the file
        // is renamed.
        const QString firstHeld = day + "/held-1.jsonl", secondHeld = day + "/held-2.jsonl";
        for (const QString& path : {firstHeld, secondHeld}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write("{\"timestamp\":\"2026-12-13T19:04:21.485Z\",\"type\":\"session_meta\",\"payload\":{\"cwd\":\"" + cwd.toUtf8() + "\"}}\n");
        }
        const QString idle = "/usr/bin/python3 -c 'import time; time.sleep(600)'";
        const auto xterm = [&](const QString& command) {
            auto* p = new QProcess(this);
            p->setWorkingDirectory(cwd);
            p->start("xterm", {"-e", "bash", "-c", command});
            m_terminals.append(p);
            return p;
        };
        // The outer shell becomes the first "codex" and waits. Its background child becomes a
        // Python process, also called "codex", with the extra argument app-server and both
        // rollouts open as descriptors 3 and 4.
        QProcess* first = xterm("exec -a codex bash -c \"(exec -a codex " + idle + " app-server 3<" + firstHeld + " 4<" + secondHeld + ") & wait\"");
        qint32 firstPid = 0, server = 0, secondPid = 0;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                // The outer shell has the word app-server only inside its long -c argument.
                // contains() compares whole arguments, so that shell counts as firstPid and the
                // Python process as server.
                for (qint32 pid : Processes::allPids())
                    if (Processes::cwd(pid) == cwd && Processes::arguments(pid).value(0) == "codex")
                        (Processes::arguments(pid).contains("app-server") ? server : firstPid) = pid;
                return firstPid && server;
            }(),
            10000);
        QProcess* second = xterm("exec -a codex sleep 600");
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (qint32 pid : Processes::allPids())
                    if (pid != firstPid && pid != server && Processes::cwd(pid) == cwd && Processes::arguments(pid).value(0) == "codex")
                        secondPid = pid;
                return secondPid != 0;
            }(),
            10000);

        // Each thread started just after its session (its id tells when); the rollouts are
        // named after them once the app-server holds them open.
        const auto threadId = [](qint64 ms, int n) {
            // The time becomes 12 hex digits split 8 and 4: 1700000000000 is 18bcfe56800, padded
            // to 018bcfe56800, which with n = 1 gives 018bcfe5-6800-7000-8000-000000000001.
            const QString hex = QString::number(ms, 16).rightJustified(12, '0');
            return hex.left(8) + "-" + hex.mid(8) + "-7000-8000-00000000000" + QString::number(n);
        };
        const qint64 firstStart = Processes::startTime(firstPid)->toMSecsSinceEpoch();
        const qint64 secondStart = Processes::startTime(secondPid)->toMSecsSinceEpoch();
        // The midpoint below must lie strictly between the two starts. With a gap of 1 ms the
        // integer division would give 0, and the first thread would begin exactly with its
        // session.
        QVERIFY(secondStart > firstStart + 1);
        const QString one = threadId(firstStart + (secondStart - firstStart) / 2, 1);
        const QString two = threadId(secondStart + 40, 2);
        QVERIFY(QFile::rename(firstHeld, day + "/rollout-2026-12-13T19-04-21-" + one + ".jsonl"));
        QVERIFY(QFile::rename(secondHeld, day + "/rollout-2026-12-13T19-04-22-" + two + ".jsonl"));

        const auto windowOf = [](QProcess* terminal) {
            for (const AppWindows::Window& w : AppWindows().running("org.invisible-island.xterm"))
                if (w.pid == qint32(terminal->processId()))
                    return w.id;
            return quint32(0);
        };
        QTRY_VERIFY_WITH_TIMEOUT(windowOf(first) && windowOf(second), 10000);
        for (const QString& thread : {one, two}) {
            const QJsonObject payload{{"type", "agent-turn-complete"}, {"thread-id", thread}, {"cwd", cwd}};
            // Both events name the first terminal's window. Going by the bundle alone would take
            // the second session to the wrong terminal, so its process has to decide.
            const QJsonObject event{{"agent", "codex"}, {"bundle", "x11:" + QString::number(windowOf(first))}, {"payload", payload}};
            QDir().mkpath(Paths::events());
            QFile file(Paths::events() + "/" + QString::number(QDateTime::currentMSecsSinceEpoch() * 1000) + "-4242.json");
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QJsonDocument(event).toJson(QJsonDocument::Compact));
            file.close();
            // The file name begins with the current millisecond, so a short wait gives the second
            // event a different, later name.
            QTest::qWait(2);
        }
        std::optional<AgentSession> firstRow, secondRow;
        // Ticks again on each try, until both rows exist and have been matched to a process.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                m_store->tick();
                firstRow = m_store->session("codex:" + one);
                secondRow = m_store->session("codex:" + two);
                return firstRow && firstRow->pid && secondRow && secondRow->pid;
            }(),
            10000);
        QCOMPARE(firstRow->pid, firstPid);
        QCOMPARE(secondRow->pid, secondPid);
        // The second session goes first, as it is the one whose event carried the other terminal's
        // window.
        m_store->jump(*secondRow);
        QTRY_COMPARE_WITH_TIMEOUT(X11Ewmh::activeWindow(), windowOf(second), 5000);
        m_store->jump(*firstRow);
        QTRY_COMPARE_WITH_TIMEOUT(X11Ewmh::activeWindow(), windowOf(first), 5000);
    }
};

HALVANE_XVFB_TEST_MAIN(QGuiApplication, TestJumpOnScreen)

#include "tst_jumponscreen.moc"
