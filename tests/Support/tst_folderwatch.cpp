// Everything that watches files shares the process's one inotify instance: a per-user limit of
// 128 instances was used up by a handful of running apps, each holding one per store. Owners of
// one path share its kernel watch, each told of its own changes, and the watch goes with its last.
#include "Settle.h"
#include "Support/Defaults.h"
#include "Support/FolderWatch.h"
#include "InotifyCount.h"
#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

void write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

} // namespace

class TestFolderWatch : public QObject {
    Q_OBJECT

private slots:
    void oneInstanceForEveryOwner()
    {
        QTemporaryDir dir;
        const int before = inotifyNow().instances;
        PathWatcher a, b;
        QVERIFY(a.addPath(dir.path()));
        write(dir.filePath(QStringLiteral("x.json")), "{}");
        QVERIFY(b.addPath(dir.filePath(QStringLiteral("x.json"))));
        // Settings objects watch their file for their signals and for their reads.
        Defaults first(dir.filePath(QStringLiteral("one/settings.json")));
        Defaults second(dir.filePath(QStringLiteral("two/settings.json")));
        first.setValue(QStringLiteral("k"), 1);
        second.setValue(QStringLiteral("k"), 2);
        QCOMPARE(first.value(QStringLiteral("k")).toInt(), 1);
        QCOMPARE(second.value(QStringLiteral("k")).toInt(), 2);
        QCOMPARE(inotifyNow().instances, std::max(before, 1));
        QCOMPARE(FolderWatch::instances(), 1);
    }

    // Two owners of one file share its kernel watch: each is told, one leaving doesn't end the
    // other's, and the watch is gone with the last.
    void ownersShareAPath()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("shared.txt"));
        write(file, "a");
        const int watchesBefore = inotifyNow().watches;
        auto first = std::make_unique<PathWatcher>();
        PathWatcher second;
        QVERIFY(first->addPath(file));
        QVERIFY(second.addPath(file));
        QVERIFY(!second.addPath(file)); // already watched
        QCOMPARE(inotifyNow().watches, watchesBefore + 1);
        QSignalSpy firstTold(first.get(), &PathWatcher::fileChanged);
        QSignalSpy secondTold(&second, &PathWatcher::fileChanged);
        write(file, "b");
        QTRY_COMPARE_WITH_TIMEOUT(firstTold.size(), 1, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(secondTold.size(), 1, 5000);
        QCOMPARE(secondTold.first().first().toString(), file);

        first.reset();
        write(file, "c");
        QTRY_COMPARE_WITH_TIMEOUT(secondTold.size(), 2, 5000);
        QCOMPARE(inotifyNow().watches, watchesBefore + 1);
        QVERIFY(second.removePath(file));
        QCOMPARE(inotifyNow().watches, watchesBefore);
        write(file, "d");
        // Every notice the kernel queued for the write handed out, and delivered: nothing may come
        // for a path no longer watched.
        FolderWatch::drain();
        QVERIFY(Settle::drained());
        QCOMPARE(secondTold.size(), 2);
    }

    // A file replaced by a rename is another file: its watch ends and it leaves the list, so its
    // owner can watch the new one; the folder's owner sees the rename.
    void replacedFileLeavesTheList()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("settings.json"));
        write(file, "1");
        PathWatcher watcher;
        QVERIFY(watcher.addPath(file));
        QVERIFY(watcher.addPath(dir.path()));
        QSignalSpy files(&watcher, &PathWatcher::fileChanged);
        QSignalSpy folders(&watcher, &PathWatcher::directoryChanged);
        write(file + QStringLiteral(".new"), "2");
        QVERIFY(::rename(QFile::encodeName(file + QStringLiteral(".new")).constData(), QFile::encodeName(file).constData()) == 0);
        QTRY_VERIFY_WITH_TIMEOUT(!files.isEmpty(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!folders.isEmpty(), 5000);
        QCOMPARE(folders.first().first().toString(), dir.path());
        QTRY_VERIFY_WITH_TIMEOUT(watcher.files().isEmpty(), 5000);
        QCOMPARE(watcher.directories(), QStringList{dir.path()});
        QVERIFY(watcher.addPath(file));
        files.clear();
        write(file, "3");
        QTRY_COMPARE_WITH_TIMEOUT(files.size(), 1, 5000);
    }

    // A reader that looks right after a write sees it without the event loop running: settings
    // read on a worker thread, or in a loop that doesn't return to the event loop.
    void drainingSeesAWriteAtOnce()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("settings.json"));
        write(path, R"({"k": 1})");
        Defaults defaults(path);
        QCOMPARE(defaults.value(QStringLiteral("k")).toInt(), 1);
        write(path, R"({"k": 2})");
        QCOMPARE(defaults.value(QStringLiteral("k")).toInt(), 2);
        const QString other = dir.filePath(QStringLiteral("other.json"));
        write(other + QStringLiteral(".tmp"), R"({"k": 3})");
        QVERIFY(::rename(QFile::encodeName(other + QStringLiteral(".tmp")).constData(), QFile::encodeName(path).constData()) == 0);
        QCOMPARE(defaults.value(QStringLiteral("k")).toInt(), 3);
    }
};

HALVANE_TEST_MAIN(TestFolderWatch)
#include "tst_folderwatch.moc"
