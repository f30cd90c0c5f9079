// Launches that can't become the app, run as a user runs them: each says why and fails, instead
// of claiming that the app already runs. A home that can't hold the lock file is a real small
// disk, read-only or full.

#include "CLI/RunBinary.h"
#include "SmallDisk.h"

#include <QScopeGuard>
#include <QSysInfo>

#include <sys/mount.h>

class TestStartRefusals : public QObject {
    Q_OBJECT

private slots:
    void homeThatCantHoldTheLock_data()
    {
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("why"); // %h stands for HOME
        QTest::newRow("read-only") << "read-only"
                                   << "couldn't take the lock file %h/.halvane/app.lock: its folder %h/.halvane can't be made: the disk is read-only";
        QTest::newRow("full") << "full"
                              << "couldn't take the lock file %h/.halvane/app.lock: the disk is full";
        // A crash left its lock behind, and the home has turned read-only since: the lock names a
        // process that has ended and can't be removed.
        QTest::newRow("read-only, a lock left behind")
            << "left lock"
            << "couldn't take the lock file %h/.halvane/app.lock: the disk is read-only (a lock left by an app that has ended can't be removed)";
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
