// The process entry's mode choice: as a table, and end to end through the executable
// (hook-install mode, the one running app, clean quit on SIGTERM).

#include "App/EntryMode.h"
#include "CLI/RunBinary.h"
#include "TestHome.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QSysInfo>

#include <algorithm>
#include <csignal>

using EntryMode::HookRequest;
using EntryMode::Mode;

Q_DECLARE_METATYPE(EntryMode::Mode)
Q_DECLARE_METATYPE(EntryMode::HookRequest)

namespace {

HookRequest hooks(bool install, const QString& target, bool chain = false) { return {install, target, chain}; }

QByteArray readPid(const QString& home)
{
    QFile file(home + QStringLiteral("/.halvane/app.pid"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Whether a process runs; one that ended but wasn't reaped yet (its parent is init) counts as gone.
bool running(const QByteArray& pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(pid)));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    return line.mid(line.lastIndexOf(')') + 2, 1) != "Z";
}

} // namespace

class TestEntryMode : public QObject {
    Q_OBJECT

    // Starts the app in its own HOME and waits until it has written its pid file.
    static bool startApp(QProcess& app, const QString& home, const QProcessEnvironment& env = {})
    {
        app.setProcessEnvironment(env.isEmpty() ? binaryEnvironment(home) : env);
        app.start(TestPaths::binary(), {});
        if (!app.waitForStarted())
            return false;
        const QByteArray pid = QByteArray::number(app.processId());
        return QTest::qWaitFor([&] { return app.state() != QProcess::Running || readPid(home) == pid; }, 15000)
            && readPid(home) == pid;
    }

    static int terminate(QProcess& app, int signo = SIGTERM)
    {
        ::kill(pid_t(app.processId()), signo);
        if (!app.waitForFinished(10000))
            return -1;
        return app.exitStatus() == QProcess::NormalExit ? app.exitCode() : -1;
    }

private Q_SLOTS:
    void choose_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<QStringList>("braskWords");
        QTest::addColumn<HookRequest>("hooks");

        const HookRequest none;
        QTest::newRow("no arguments") << QStringList{} << Mode::App << QStringList{} << none;
        QTest::newRow("program only") << QStringList{"halvane"} << Mode::App << QStringList{} << none;
        QTest::newRow("brask alone") << QStringList{"halvane", "brask"} << Mode::Brask << QStringList{} << none;
        QTest::newRow("brask words")
            << QStringList{"halvane", "brask", "run", "x"} << Mode::Brask << QStringList{"run", "x"} << none;
        QTest::newRow("brask beats hook flag")
            << QStringList{"halvane", "brask", "--install-hooks"} << Mode::Brask << QStringList{"--install-hooks"} << none;
        QTest::newRow("brask is case-sensitive") << QStringList{"halvane", "Brask"} << Mode::App << QStringList{} << none;
        QTest::newRow("brask only at index 1")
            << QStringList{"halvane", "x", "brask"} << Mode::App << QStringList{} << none;
        QTest::newRow("install all")
            << QStringList{"halvane", "--install-hooks"} << Mode::HookInstall << QStringList{} << hooks(true, "all");
        QTest::newRow("codex with chain")
            << QStringList{"halvane", "--install-hooks", "codex", "--chain"} << Mode::HookInstall << QStringList{}
            << hooks(true, "codex", true);
        QTest::newRow("chain taken as the target")
            << QStringList{"halvane", "--install-hooks", "--chain", "codex"} << Mode::HookInstall << QStringList{}
            << hooks(true, "--chain", true);
        QTest::newRow("uninstall opencode")
            << QStringList{"halvane", "--uninstall-hooks", "opencode"} << Mode::HookInstall << QStringList{}
            << hooks(false, "opencode");
        QTest::newRow("first flag decides")
            << QStringList{"halvane", "--uninstall-hooks", "--install-hooks"} << Mode::HookInstall << QStringList{}
            << hooks(false, "--install-hooks");
        QTest::newRow("flag anywhere")
            << QStringList{"halvane", "x", "--install-hooks", "claude"} << Mode::HookInstall << QStringList{}
            << hooks(true, "claude");
        QTest::newRow("started as brask") << QStringList{"/usr/bin/brask", "later", "list"} << Mode::Brask
                                          << QStringList{"later", "list"} << none;
        QTest::newRow("brask alone by name") << QStringList{"brask"} << Mode::Brask << QStringList{} << none;
        QTest::newRow("a folder named brask") << QStringList{"/opt/brask/halvane"} << Mode::App << QStringList{} << none;
        QTest::newRow("url argument") << QStringList{"halvane", "halvane://open"} << Mode::App << QStringList{} << none;
    }

    void choose()
    {
        QFETCH(QStringList, arguments);
        QFETCH(Mode, mode);
        const EntryMode::Choice choice = EntryMode::choose(arguments);
        QCOMPARE(choice.mode, mode);
        QTEST(choice.braskWords, "braskWords");
        if (mode == Mode::HookInstall)
            QTEST(choice.hooks, "hooks");
    }

    void oneRunningAppAndCleanQuit()
    {
        QTemporaryDir home;
        QProcess app;
        QVERIFY(startApp(app, home.path()));
        const QByteArray pid = readPid(home.path());
        // The pid file comes first in the launch; the shim and the skill follow it.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(home.path() + "/.halvane/bin/brask").isExecutable(), 5000);
        QVERIFY(QFileInfo(home.path() + "/.halvane/skill/SKILL.md").isFile());

        // A second launch leaves the first one alone and exits.
        const BinaryRun second = runBinary({}, home.path());
        QCOMPARE(second.status, 0);
        QCOMPARE(readPid(home.path()), pid);
        QCOMPARE(app.state(), QProcess::Running);

        // The shim reaches the same executable.
        QProcess shim;
        shim.setProcessEnvironment(binaryEnvironment(home.path()));
        shim.start(home.path() + "/.halvane/bin/brask", {"version"});
        QVERIFY(shim.waitForFinished(10000));
        QVERIFY(shim.readAllStandardOutput().startsWith("brask (Halvane "));

        QCOMPARE(terminate(app), 0);
        QVERIFY(!QFile::exists(home.path() + "/.halvane/app.pid"));

        // The lock went with it: the next launch runs.
        QProcess next;
        QVERIFY(startApp(next, home.path()));
        QCOMPARE(terminate(next), 0);
    }

    // With no display at all (nor a platform asked for) the app says what it can't do and runs.
    void runsWithoutADisplay()
    {
        QTemporaryDir home;
        QProcessEnvironment env = binaryEnvironment(home.path());
        for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            env.remove(QString::fromLatin1(name));
        QProcess app;
        QVERIFY(startApp(app, home.path(), env));
        QByteArray err;
        QTRY_VERIFY_WITH_TIMEOUT((err += app.readAllStandardError()).contains("Halvane: no display: the notch isn't available"), 30000);
        QCOMPARE(terminate(app), 0);
        // With no notch and no desktop there are no keys to bind: the log names no desktop's keys.
        err += app.readAllStandardError();
        QVERIFY2(!err.contains("global keys"), err.constData());
    }

    void foreignPidFileIsKept()
    {
        QTemporaryDir home;
        QProcess app;
        // The app's test probe answers once the launch is over and the event loop runs; until
        // then the agent store, which restores its own pid as it starts, may write over ours.
        QProcessEnvironment env = binaryEnvironment(home.path());
        const QString probe = home.path() + QStringLiteral("/probe");
        env.insert(QStringLiteral("HALVANE_TEST_PROBE"), probe);
        QVERIFY(startApp(app, home.path(), env));
        QLocalSocket link;
        link.connectToServer(probe);
        QVERIFY(link.waitForConnected(30000));
        link.write("ping\n");
        link.flush();
        QTRY_VERIFY_WITH_TIMEOUT(link.canReadLine(), 30000);
        QFile pidFile(home.path() + "/.halvane/app.pid");
        QVERIFY(pidFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
        pidFile.write("1");
        pidFile.close();
        QCOMPARE(terminate(app, SIGINT), 0);
        QCOMPARE(readPid(home.path()), QByteArray("1"));
    }

    // A crash leaves the pid file and the lock behind, naming a process that is gone. A link then
    // finds no app: it starts one in the background with the link and returns at once, rather
    // than becoming the app in the foreground of whoever followed the link.
    void linkWithNoRunningAppStartsItInTheBackground()
    {
        QTemporaryDir home;
        QVERIFY(QDir().mkpath(home.path() + "/.halvane"));
        QProcess ended;
        ended.start(QStringLiteral("sh"), {"-c", "echo $$"});
        QVERIFY(ended.waitForFinished());
        const QByteArray gone = ended.readAllStandardOutput().trimmed();
        for (const char* name : {"/.halvane/app.pid", "/.halvane/app.lock"}) {
            QFile file(home.path() + QLatin1String(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(name).endsWith("lock") ? gone + "\nhalvane\n" + QSysInfo::machineHostName().toUtf8() + "\n" : gone);
        }

        const QString link = QStringLiteral("halvane://open?tab=later");
        const BinaryRun run = runBinary({link}, home.path());
        QVERIFY2(run.status == 0, run.err.constData());

        QByteArray pid;
        QTRY_VERIFY_WITH_TIMEOUT((pid = readPid(home.path())) != gone && !pid.isEmpty(), 15000);
        QVERIFY(running(pid));
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(QString::fromLatin1(pid)));
        QVERIFY(cmdline.open(QIODevice::ReadOnly));
        QVERIFY(cmdline.readAll().split('\0').contains(link.toUtf8()));
        ::kill(pid_t(pid.toLongLong()), SIGTERM);
        QTRY_VERIFY_WITH_TIMEOUT(!running(pid), 10000);
    }

    void secondLaunchForwardsItsUrl()
    {
        if (!QDBusConnection::sessionBus().isConnected())
            HALVANE_CANT_RUN("no D-Bus session bus here (scripts/test provides one)");
        QTemporaryDir home;
        QProcess app;
        QVERIFY(startApp(app, home.path()));
        const BinaryRun second = runBinary({"halvane://open?tab=agents"}, home.path());
        QVERIFY2(second.status == 0, qPrintable(QStringLiteral("status %1: %2").arg(second.status).arg(QString::fromUtf8(second.err))));
        QCOMPARE(terminate(app), 0);
    }

    // An app started while the one before it still holds its name on the bus (it quits a moment
    // after its lock is gone) gets the name once the old owner lets go, and links reach it. The
    // test runs its own bus: other tests start apps that take the name on the shared one.
    void nameHeldByAQuittingAppPassesToTheNewOne()
    {
        QProcess daemon;
        daemon.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address"});
        if (!daemon.waitForStarted())
            HALVANE_CANT_RUN("no dbus-daemon here");
        QTRY_VERIFY_WITH_TIMEOUT(daemon.canReadLine(), 5000);
        const QString address = QString::fromUtf8(daemon.readLine().trimmed());
        const QString name = QStringLiteral("io.halvane.Halvane");
        {
            QDBusConnection bus = QDBusConnection::connectToBus(address, QStringLiteral("entrymode-private"));
            QVERIFY(bus.isConnected());
            QVERIFY(bus.registerService(name));
            QTemporaryDir home;
            QProcessEnvironment env = binaryEnvironment(home.path());
            env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
            QProcess app;
            QVERIFY(startApp(app, home.path(), env));
            // Ours still: a link now waits for the name to pass on.
            QProcess link;
            link.setProcessEnvironment(env);
            link.start(TestPaths::binary(), {QStringLiteral("halvane://open?tab=later")});
            QVERIFY(link.waitForStarted());
            // The link has come to the bus to hand itself over.
            QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                         const QStringList names = bus.interface()->registeredServiceNames().value();
                                         return std::any_of(names.begin(), names.end(), [&](const QString& n) {
                                             return n.startsWith(QLatin1Char(':')) && qint64(bus.interface()->servicePid(n).value()) == link.processId();
                                         });
                                     }()),
                                     10000);
            QVERIFY(bus.unregisterService(name));
            QVERIFY(link.state() == QProcess::NotRunning || link.waitForFinished(10000));
            QVERIFY2(link.exitStatus() == QProcess::NormalExit && link.exitCode() == 0, link.readAllStandardError().constData());
            QTRY_COMPARE_WITH_TIMEOUT(bus.interface()->serviceOwner(name).value().isEmpty(), false, 5000);
            QCOMPARE(terminate(app), 0);
        }
        QDBusConnection::disconnectFromBus(QStringLiteral("entrymode-private"));
        daemon.terminate();
        daemon.waitForFinished(5000);
    }
};

HALVANE_TEST_MAIN(TestEntryMode)
#include "tst_entrymode.moc"
