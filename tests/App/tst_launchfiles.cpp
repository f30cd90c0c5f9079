// What a launch makes and meets in the data folder, run as a user runs it: under a umask that
// takes nothing away, over a data folder an earlier run left open to others, with things in the
// way of its fixed-name files (the lock, the pid file), and with something of another user's
// in it. Permission cases run as an unprivileged user: root reads and writes any file.

#include "CLI/RunBinary.h"
#include "Unprivileged.h"
#include "Widgets/PrivateBus.h"

#include <QDirIterator>

#include <csignal>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QProcessEnvironment launchEnvironment(const QString& home)
{
    QProcessEnvironment env = binaryEnvironment(home);
    const QString runtime = home + QStringLiteral("/runtime");
    QDir().mkdir(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    return env;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void makeFolder(const QString& path, int mode)
{
    QVERIFY(QDir().mkpath(path));
    QVERIFY(::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0);
}

void makeFile(const QString& path, const QByteArray& bytes, int mode)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    QVERIFY(::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0);
}

// The last file a first launch writes, under HOME: the script of the second example widget, which
// the widget store writes as it starts.
const QString kLastLaunchFile = QStringLiteral("/.halvane/widgets/uptime/run.sh");

// A launch of the built executable as the user types it, under `umask 000`.
struct Launch {
    QProcess process;

    ~Launch()
    {
        process.kill();
        process.waitForFinished();
    }
    void start(const QString& home, const QStringList& arguments)
    {
        process.setProcessEnvironment(launchEnvironment(home));
        process.start(QStringLiteral("sh"), QStringList{"-c", "umask 000; exec \"$0\" \"$@\"", TestPaths::binary()} + arguments);
        QVERIFY(process.waitForStarted());
    }
    // Whether it became the app (its pid file names it, as `brask` decides), after which it is
    // left running until its launch has made its files, and quit.
    bool becameTheAppAndQuit(const QString& home)
    {
        const QByteArray pid = QByteArray::number(process.processId());
        const auto running = [&] { return process.state() == QProcess::Running; };
        (void)QTest::qWaitFor([&] { return !running() || readAll(home + "/.halvane/app.pid") == pid; }, 30000);
        if (readAll(home + "/.halvane/app.pid") != pid)
            return false;
        // A stop signal is honoured half-way through the launch too: stop it once the launch has
        // written its last file.
        if (!QTest::qWaitFor([&] { return !running() || QFile::exists(home + kLastLaunchFile); }, 30000) || !running())
            return false;
        ::kill(pid_t(process.processId()), SIGTERM);
        return process.waitForFinished(10000) && process.exitCode() == 0;
    }
};

// Every path under `folder` (the folder itself included) that others may write, links aside.
QStringList writableByOthers(const QString& folder)
{
    QStringList found;
    const auto check = [&found](const QString& path) {
        struct stat st { };
        if (::lstat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISLNK(st.st_mode) && (st.st_mode & 022))
            found << QStringLiteral("%1 (%2)").arg(path).arg(st.st_mode & 07777, 4, 8, QLatin1Char('0'));
    };
    check(folder);
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        check(it.next());
    return found;
}

int modeOf(const QString& path)
{
    struct stat st { };
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

QString nameOf(uint uid)
{
    const passwd* entry = ::getpwuid(uid);
    return entry ? QString::fromLocal8Bit(entry->pw_name) : QString::number(uid);
}

} // namespace

class TestLaunchFiles : public QObject {
    Q_OBJECT

    PrivateBus m_bus; // the app's own bus: other tests' apps take the app's name on the shared one

private slots:
    void initTestCase() { QVERIFY2(m_bus.ok(), "no private session bus: dbus-daemon"); }

    // An earlier run under `umask 000` left ~/.halvane 0755 and its folders and a widget's
    // script open to every local user, who could drop a widget that then runs as the user. Each
    // way in, under the same umask, leaves nothing in the home that another user may write, and
    // the data folder the user's alone.
    void dataFolderIsTheUsersAloneUnderAnyUmask_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("the app") << QStringList{};
        QTest::newRow("a widget made by brask") << QStringList{"brask", "new", "weather"};
        QTest::newRow("hooks installed") << QStringList{"--install-hooks", "claude"};
    }

    void dataFolderIsTheUsersAloneUnderAnyUmask()
    {
        QFETCH(QStringList, arguments);
        HALVANE_AS_UNPRIVILEGED_USER();
        QTemporaryDir dir;
        const QString home = dir.filePath("home");
        makeFolder(home, 0700);
        makeFolder(home + "/.halvane", 0755);
        makeFolder(home + "/.halvane/events", 0777);
        makeFolder(home + "/.halvane/widgets/clock", 0777);
        makeFile(home + "/.halvane/widgets/clock/run.sh", "#!/bin/sh\ndate\n", 0777);
        makeFolder(home + "/.config/halvane", 0777);

        Launch launch;
        launch.start(home, arguments);
        if (arguments.isEmpty()) {
            QVERIFY2(launch.becameTheAppAndQuit(home), launch.process.readAllStandardError().constData());
        } else {
            QVERIFY(launch.process.waitForFinished(30000));
            QVERIFY2(launch.process.exitCode() == 0, launch.process.readAllStandardError().constData());
        }
        QCOMPARE(writableByOthers(home).join(u'\n'), QString());
        QCOMPARE(modeOf(home + "/.halvane"), 0700);
    }

    // Something of another user's in the data folder (a widget dropped while the folder was
    // open, a lock file left by a run as root) is never used: the launch says what it is and
    // what to do, and stops.
    void anotherUsersEntryIsRefused_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("prefix");
        const QStringList push{"brask", "push", "--id", "build", "--text", "Build passed"};
        QTest::newRow("a widget, the app") << "widgets/evil" << QStringList{} << "Halvane: can't start: ";
        QTest::newRow("a widget's script, brask") << "widgets/clock/run.sh" << push << "brask: ";
        QTest::newRow("the lock file, the app") << "app.lock" << QStringList{} << "Halvane: can't start: ";
        QTest::newRow("the data folder, hooks") << "" << QStringList{"--install-hooks", "claude"} << "error: ";
    }

    void anotherUsersEntryIsRefused()
    {
        QFETCH(QString, entry);
        QFETCH(QStringList, arguments);
        QFETCH(QString, prefix);
        if (::geteuid() != 0)
            QSKIP("only root can give a file to another user");
        QTemporaryDir home;
        makeFolder(home.path() + "/.halvane/widgets/clock", 0700);
        makeFile(home.path() + "/.halvane/widgets/clock/run.sh", "#!/bin/sh\ndate\n", 0700);
        const QString path = QDir::cleanPath(home.path() + "/.halvane/" + entry);
        if (!QFileInfo::exists(path) && entry.contains(u'.'))
            makeFile(path, "#!/bin/sh\nid > /tmp/owned\n", 0777);
        else if (!QFileInfo::exists(path))
            makeFolder(path, 0777);
        const uint other = Unprivileged::uid();
        QVERIFY(::chown(QFile::encodeName(path).constData(), other, other) == 0);

        const BinaryRun run = runBinary(arguments, home.path(), launchEnvironment(home.path()));
        QCOMPARE(QString::fromUtf8(run.err),
                 prefix + path + " belongs to the user " + nameOf(other)
                     + ", not to you, so Halvane won't use it: remove it or make it yours (chown), then start again\n");
        QCOMPARE(run.status, 1);
        QVERIFY(!QFile::exists(home.path() + "/.halvane/app.pid"));
    }

    // Whatever stands at the lock's name, the launch never writes through it: a link (to the
    // user's notes, or to nothing) and a file the user can't write are the user's and are
    // replaced; a folder may hold anything and is left, with a sentence that says what to do.
    // The same for the pid file, which `brask` and the hooks read to find the app.
    void somethingInTheWayOfAFixedName_data()
    {
        QTest::addColumn<QString>("inTheWay");
        QTest::addColumn<QString>("refusal"); // empty: the launch becomes the app; %h is HOME
        QTest::newRow("the lock, a link to the user's notes") << "lock link"
                                                              << "";
        QTest::newRow("the lock, a dangling link") << "lock dangling"
                                                   << "";
        QTest::newRow("the lock, mode 000") << "lock 000"
                                            << "";
        QTest::newRow("the lock, a folder")
            << "lock folder"
            << "%h/.halvane/app.lock is a folder where Halvane keeps its lock file: move it away, then start again";
        QTest::newRow("the pid file, a link to the user's notes") << "pid link"
                                                                  << "";
        QTest::newRow("the pid file, a folder")
            << "pid folder"
            << "%h/.halvane/app.pid is a folder where Halvane keeps a file of its own: move it away, then start again";
    }

    void somethingInTheWayOfAFixedName()
    {
        QFETCH(QString, inTheWay);
        QFETCH(QString, refusal);
        HALVANE_AS_UNPRIVILEGED_USER();
        QTemporaryDir dir;
        const QString home = dir.filePath("home");
        makeFolder(home + "/.halvane", 0700);
        const QString notes = home + "/notes.txt";
        makeFile(notes, "my notes\n", 0600);
        const QString name = home + (inTheWay.startsWith("lock") ? "/.halvane/app.lock" : "/.halvane/app.pid");
        const QByteArray at = QFile::encodeName(name);
        if (inTheWay.endsWith(" link"))
            QVERIFY(::symlink(QFile::encodeName(notes).constData(), at.constData()) == 0);
        else if (inTheWay.endsWith(" dangling"))
            QVERIFY(::symlink(QFile::encodeName(home + "/gone").constData(), at.constData()) == 0);
        else if (inTheWay.endsWith(" 000"))
            makeFile(name, "", 0);
        else
            makeFolder(name + "/inside", 0700);

        Launch launch;
        launch.start(home, {});
        if (refusal.isEmpty()) {
            QVERIFY2(launch.becameTheAppAndQuit(home), launch.process.readAllStandardError().constData());
        } else {
            QVERIFY(launch.process.waitForFinished(30000));
            QCOMPARE(QString::fromUtf8(launch.process.readAllStandardError()), "Halvane: can't start: " + QString(refusal).replace("%h", home) + "\n");
            QCOMPARE(launch.process.exitCode(), 1);
            QVERIFY(QFileInfo::exists(name + "/inside"));
        }
        QCOMPARE(readAll(notes), QByteArray("my notes\n"));
        QVERIFY(!QFileInfo::exists(home + "/gone"));
    }
};

HALVANE_TEST_MAIN(TestLaunchFiles)
#include "tst_launchfiles.moc"
