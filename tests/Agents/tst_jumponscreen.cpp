// The whole road on a real X server (a private Xvfb with openbox): fake agents started in two
// xterms appear as sessions within one tick, named after their terminal, written to
// debug-agents.txt; the jump raises the right xterm; a stopped agent leaves the list.
#include "Agents/AgentStore.h"
#include "Agents/ProcessScanner.h"
#include "Platform/AppWindows.h"
#include "Platform/Processes.h"
#include "Platform/X11Ewmh.h"
#include "Support/Paths.h"
#include "TestHome.h"
#include "XvfbTest.h"

#include <QGuiApplication>
#include <QProcess>

#include <csignal>

class TestJumpOnScreen : public QObject {
    Q_OBJECT

    QProcess m_wm;
    QList<QProcess*> m_terminals;
    std::unique_ptr<AgentStore> m_store;

    QString project(int n) const { return TestHome::path() + "/project-" + QString::number(n); }

    std::optional<AgentSession> sessionIn(const QString& cwd) const
    {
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
        xterm->start("xterm", {"-T", "agent " + QString::number(n), "-e", "bash", "-c", "exec -a claude sleep 600"});
        QVERIFY(xterm->waitForStarted());
        m_terminals.append(xterm);
    }

private slots:
    void initTestCase()
    {
        QmlWarnings::failTest();
        m_wm.start("openbox", {"--sm-disable"});
        QVERIFY(m_wm.waitForStarted());
        // The window manager is ready once it names itself on the root window.
        QTRY_VERIFY_WITH_TIMEOUT(!X11::cardinals(X11::root(), X11::atom("_NET_SUPPORTING_WM_CHECK"), 33 /* WINDOW */).isEmpty(), 10000);
        QDir().mkpath(Paths::root());
        QFile marker(Paths::root() + "/debug-agents");
        QVERIFY(marker.open(QIODevice::WriteOnly));
        marker.close();
        m_store = std::make_unique<AgentStore>();
        m_store->connectSystem(std::make_shared<AppWindows>());
    }

    void cleanupTestCase()
    {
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
        QCOMPARE(one.id, "claude-pid:" + QString::number(*one.pid));
        QVERIFY(one.bundleId && one.bundleId->startsWith("x11:"));
        QCOMPARE(one.hostName, QString("XTerm"));
        QFile debug(Paths::root() + "/debug-agents.txt");
        QVERIFY(debug.open(QIODevice::ReadOnly));
        QVERIFY(debug.readAll().contains("claude pid=" + QByteArray::number(*one.pid)));

        const auto windows = AppWindows().running("org.invisible-island.xterm");
        const auto windowOf = [&](const AgentSession& s) { return AppWindows().window(*AppWindows::x11Window(*s.bundleId))->id; };
        QVERIFY(windowOf(one) != windowOf(two));

        m_store->jump(one);
        QTRY_COMPARE_WITH_TIMEOUT(X11Ewmh::activeWindow(), windowOf(one), 5000);
        m_store->jump(two);
        QTRY_COMPARE_WITH_TIMEOUT(X11Ewmh::activeWindow(), windowOf(two), 5000);
        // Without the window's name, its process's ancestry finds the same terminal.
        AgentSession byAncestry = one;
        byAncestry.bundleId.reset();
        m_store->jump(byAncestry);
        QTRY_COMPARE_WITH_TIMEOUT(X11Ewmh::activeWindow(), windowOf(one), 5000);

        // Stopping the agent: gone after the next tick.
        ::kill(pid_t(*one.pid), SIGKILL);
        QTRY_VERIFY(!Processes::alive(*one.pid));
        m_store->tick();
        QTRY_VERIFY_WITH_TIMEOUT(!sessionIn(project(1)), 3000);
        QVERIFY(sessionIn(project(2)));
    }
};

HALVANE_XVFB_TEST_MAIN(QGuiApplication, TestJumpOnScreen)

#include "tst_jumponscreen.moc"
