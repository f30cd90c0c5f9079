// Launches that can't become the app, run as a user runs them: each says why and fails, instead
// of claiming that the app already runs. A home that can't hold the lock file is a real small
// disk, read-only or full. And the one refusal that is right, "already running", said only while
// an app runs: a lock file left behind, whatever it holds, doesn't keep the user out.

#include "Widgets/PrivateBus.h"
#include "CLI/RunBinary.h"
#include "SmallDisk.h"

#include <QDir>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSysInfo>

#include <csignal>
#include <sys/stat.h>
#include <sys/mount.h>

namespace {

QByteArray readPid(const QString& home)
{
    QFile file(home + QStringLiteral("/.halvane/app.pid"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The pid of a process that has ended.
QByteArray endedPid()
{
    QProcess ended;
    ended.start(QStringLiteral("sh"), {"-c", "echo $$"});
    ended.waitForFinished();
    return ended.readAllStandardOutput().trimmed();
}

// What a desktop session gives a launch beyond HOME: a runtime folder of its own.
QProcessEnvironment session(const QString& home)
{
    const QString runtime = home + QStringLiteral("/runtime");
    QDir().mkdir(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env;
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    return env;
}

// An app launched in `home`, on the test's own session bus: other tests' apps take the app's name
// on the shared one.
struct LaunchedApp {
    QProcess process;

    ~LaunchedApp()
    {
        process.kill();
        process.waitForFinished();
    }
    void start(const QString& home)
    {
        QProcessEnvironment env = binaryEnvironment(home);
        env.insert(session(home));
        process.setProcessEnvironment(env);
        process.start(TestPaths::binary(), {});
        process.waitForStarted();
    }
    // Whether it became the app: its pid file names it.
    bool becameTheApp(const QString& home)
    {
        const QByteArray pid = QByteArray::number(process.processId());
        return QTest::qWaitFor([&] { return process.state() != QProcess::Running || readPid(home) == pid; }, 30000)
            && readPid(home) == pid;
    }
    int quit()
    {
        ::kill(pid_t(process.processId()), SIGTERM);
        if (!process.waitForFinished(10000))
            return -1;
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
};

// Whether `pid` holds a lock on the file at `path`, as the kernel lists the locks.
bool lockHeldBy(const QString& path, pid_t pid)
{
    struct stat st { };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return false;
    const QByteArray holder = " " + QByteArray::number(pid) + " ";
    const QByteArray inode = ":" + QByteArray::number(quint64(st.st_ino)) + " ";
    for (const QByteArray& line : locks.readAll().split('\n')) {
        if (line.contains(holder) && line.contains(inode))
            return true;
    }
    return false;
}

} // namespace

class TestStartRefusals : public QObject {
    Q_OBJECT

    PrivateBus m_bus; // the app's own bus: other tests' apps take the app's name on the shared one

private slots:
    void initTestCase() { QVERIFY2(m_bus.ok(), "no private session bus: dbus-daemon"); }

    // A crash or a power cut between the lock file's making and its pid reaching the disk leaves
    // it empty or half written; a crash later leaves the pid of a process that has ended. Nobody
    // holds any of them: the launch becomes the app, which `brask push` reaches, and only while
    // it runs does a further launch say that it already runs.
    void lockLeftBehindIsTakenOver_data()
    {
        QTest::addColumn<QByteArray>("lock");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("garbage") << QByteArray("\x01\xff\xfe{\n\n", 6);
        QTest::newRow("an ended process") << endedPid() + "\nhalvane\n" + QSysInfo::machineHostName().toUtf8() + "\n";
    }

    void lockLeftBehindIsTakenOver()
    {
        QFETCH(QByteArray, lock);
        QTemporaryDir home;
        QVERIFY(QDir().mkpath(home.path() + "/.halvane"));
        QFile file(home.path() + "/.halvane/app.lock");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(lock);
        file.close();

        LaunchedApp app;
        app.start(home.path());
        QVERIFY2(app.becameTheApp(home.path()), app.process.readAllStandardError().constData());

        const BinaryRun push = runBinary({"brask", "push", "--id", "build", "--text", "Build passed"}, home.path(), session(home.path()));
        QVERIFY2(push.status == 0, push.err.constData());
        // The app takes the event out of its spool as it shows it.
        const QDir spool(home.path() + "/.halvane/events");
        QTRY_VERIFY_WITH_TIMEOUT(spool.entryList({"*.json"}, QDir::Files).isEmpty(), 15000);

        const BinaryRun second = runBinary({}, home.path(), session(home.path()));
        QCOMPARE(QString::fromUtf8(second.err), QStringLiteral("Halvane: already running\n"));
        QCOMPARE(second.status, 0);
        QCOMPARE(readPid(home.path()), QByteArray::number(app.process.processId()));
        QCOMPARE(app.quit(), 0);
    }

    // Two launches at once over a lock left behind: one becomes the app, the other says that it
    // already runs.
    void twoLaunchesAtOnceOverALockLeftBehind()
    {
        QTemporaryDir home;
        QVERIFY(QDir().mkpath(home.path() + "/.halvane"));
        QFile file(home.path() + "/.halvane/app.lock");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();

        LaunchedApp first, second;
        first.start(home.path());
        second.start(home.path());
        QTRY_VERIFY_WITH_TIMEOUT(first.process.state() == QProcess::NotRunning || second.process.state() == QProcess::NotRunning, 30000);
        LaunchedApp& refused = first.process.state() == QProcess::NotRunning ? first : second;
        LaunchedApp& app = &refused == &first ? second : first;
        QCOMPARE(QString::fromUtf8(refused.process.readAllStandardError()), QStringLiteral("Halvane: already running\n"));
        QCOMPARE(refused.process.exitCode(), 0);
        QVERIFY(app.becameTheApp(home.path()));
        QCOMPARE(app.quit(), 0);
    }

    // A link with no app running starts the app in the background and returns at once; a plain
    // launch while the link's launch holds the lock (a log-in's autostart, a click in the menu,
    // on a machine slow enough to stop the link's launch for a moment there) says "already
    // running" only once there is an app (its pid file names a live one, as `brask` and the
    // hooks decide), or becomes the app itself.
    void aPlainLaunchWhileALinkStartsTheApp()
    {
        QTemporaryDir home;
        QVERIFY(QDir().mkpath(home.path() + "/.halvane"));
        QProcessEnvironment env = binaryEnvironment(home.path());
        env.insert(session(home.path()));
        QProcess link;
        link.setProcessEnvironment(env);
        link.start(TestPaths::binary(), {"halvane://open?tab=shelf"});
        QVERIFY(link.waitForStarted());
        const pid_t linkPid = pid_t(link.processId());
        QElapsedTimer waited;
        waited.start();
        while (!lockHeldBy(home.path() + "/.halvane/app.lock", linkPid) && waited.elapsed() < 20000)
            ;
        QVERIFY2(::kill(linkPid, SIGSTOP) == 0, "the link's launch never held the lock");
        const auto resume = qScopeGuard([&] { ::kill(linkPid, SIGCONT); });

        LaunchedApp plain;
        plain.process.setProcessEnvironment(env);
        plain.process.start(TestPaths::binary(), {});
        const QByteArray plainPid = QByteArray::number(plain.process.processId());
        plain.process.waitForFinished(2000);
        ::kill(linkPid, SIGCONT);
        QTRY_VERIFY_WITH_TIMEOUT(plain.process.state() == QProcess::NotRunning || readPid(home.path()) == plainPid, 30000);
        if (plain.process.state() == QProcess::NotRunning) {
            QCOMPARE(QString::fromUtf8(plain.process.readAllStandardError()), QStringLiteral("Halvane: already running\n"));
            const QByteArray named = readPid(home.path());
            QVERIFY2(!named.isEmpty() && ::kill(pid_t(named.toInt()), 0) == 0, "\"already running\" while no app runs");
        }
        QVERIFY(link.state() == QProcess::NotRunning || link.waitForFinished(30000));
        QCOMPARE(link.exitCode(), 0);
        // The one app, whichever it is, quits.
        QTRY_VERIFY_WITH_TIMEOUT(!readPid(home.path()).isEmpty(), 30000);
        const pid_t app = pid_t(readPid(home.path()).toInt());
        ::kill(app, SIGTERM);
        QTRY_VERIFY_WITH_TIMEOUT(::kill(app, 0) != 0, 10000);
    }

    void homeThatCantHoldTheLock_data()
    {
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("why"); // %h stands for HOME
        // What is wrong, then what to do about it.
        const QString remount = ". Make the disk that holds %h/.halvane writable (mount it read-write), then start again.";
        QTest::newRow("read-only") << "read-only"
                                   << "couldn't take the lock file %h/.halvane/app.lock: its folder %h/.halvane can't be made: the disk is read-only" + remount;
        QTest::newRow("full") << "full"
                              << "couldn't take the lock file %h/.halvane/app.lock: the disk is full. Free some space on the disk that holds %h/.halvane, then start again.";
        // A crash left its lock behind, and the home has turned read-only since: the lock names a
        // process that has ended and can't be written over.
        QTest::newRow("read-only, a lock left behind")
            << "left lock"
            << "couldn't take the lock file %h/.halvane/app.lock: the disk is read-only (a lock left by an app that has ended can't be written over)" + remount;
    }

    void homeThatCantHoldTheLock()
    {
        QFETCH(QString, home);
        QFETCH(QString, why);
        if (!SmallDisk::available())
            QSKIP("No mount namespace here for a small disk.");
        QTemporaryDir dir(TestHome::path() + "/start-XXXXXX");
        const QString path = dir.filePath("home");
        QVERIFY(SmallDisk::mount(path, home == "read-only"));
        const auto unmount = qScopeGuard([&] { SmallDisk::unmount(path); });
        if (home == "full")
            SmallDisk::fill(path);
        if (home == "left lock") {
            QVERIFY(QDir().mkpath(path + "/.halvane"));
            QProcess ended;
            ended.start("sh", {"-c", "echo $$"});
            QVERIFY(ended.waitForFinished());
            QFile lock(path + "/.halvane/app.lock");
            QVERIFY(lock.open(QIODevice::WriteOnly));
            lock.write(ended.readAllStandardOutput().trimmed() + "\nhalvane\n" + QSysInfo::machineHostName().toUtf8() + "\n");
            lock.close();
            QVERIFY(::mount(nullptr, QFile::encodeName(path).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0);
        }

        const BinaryRun run = runBinary({}, path);
        const QString err = QString::fromUtf8(run.err);
        QVERIFY2(err.contains("Halvane: can't start: " + QString(why).replace("%h", path) + "\n"), qPrintable(err));
        QVERIFY2(!err.contains("already running"), qPrintable(err));
        QCOMPARE(run.status, 1);
        QVERIFY(!QFile::exists(path + "/.halvane/app.pid"));
    }

    // Whether or not an app runs, a link that isn't one is refused before anything starts.
    void invalidLink_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("shown");
        QTest::newRow("NUL host") << "halvane://%00"
                                  << "halvane://%00";
        QTest::newRow("dot dot") << "halvane://.."
                                 << "halvane://..";
        QTest::newRow("a line break shown encoded") << "HALVANE://open\n?tab=x y"
                                                    << "HALVANE://open%0A?tab=x%20y";
    }

    void invalidLink()
    {
        QFETCH(QString, link);
        QFETCH(QString, shown);
        QTemporaryDir home;
        const BinaryRun run = runBinary({link}, home.path());
        QCOMPARE(QString::fromUtf8(run.err), "Halvane: not a valid link: " + shown + "\n");
        QCOMPARE(run.status, 2);
        QVERIFY(!QFile::exists(home.path() + "/.halvane/app.pid"));
    }
};

HALVANE_SMALL_DISK_TEST_MAIN(TestStartRefusals, QCoreApplication)
#include "tst_startrefusals.moc"
