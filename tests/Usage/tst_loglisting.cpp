// The kept listing of a folder of session logs: a pass after no change looks at no log, a pass
// after a change looks at the logs that changed, and what it can't follow is listed in full.
#include "Support/FolderWatch.h"
#include "TestHome.h"
#include "Usage/LogListing.h"

#include <QDir>
#include <QFile>

#include <functional>
#include <memory>

namespace {

QString root() { return TestHome::path() + "/logs"; }

void write(const QString& relative, const QByteArray& bytes, QIODevice::OpenMode mode = QIODevice::Append)
{
    const QString path = root() + "/" + relative;
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | mode));
    file.write(bytes);
}

// The paths the listing hands out, relative to the root, sorted and without repeats.
QStringList relative(const std::vector<LogListing::File>& files)
{
    QStringList paths;
    for (const LogListing::File& file : files)
        paths.append(QFile::decodeName(QByteArray::fromStdString(file.path)).mid(root().size() + 1));
    paths.sort();
    paths.removeDuplicates();
    return paths;
}

} // namespace

using Change = std::function<void()>;
Q_DECLARE_METATYPE(Change)

class TestLogListing : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        QDir(root()).removeRecursively();
        QDir(TestHome::path() + "/elsewhere").removeRecursively();
    }

    void changes_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<qint64>("laterMs"); // how long after the first pass the next one runs
        QTest::addColumn<QStringList>("changed");
        QTest::addColumn<bool>("listedAll");

        const QStringList all{"p/a.jsonl", "p/b.jsonl", "q/c.jsonl"};
        QTest::newRow("nothing") << Change([] {}) << qint64(45000) << QStringList{} << false;
        QTest::newRow("appended") << Change([] { write("p/a.jsonl", "{}\n"); }) << qint64(45000)
                                  << QStringList{"p/a.jsonl"} << false;
        QTest::newRow("truncated") << Change([] { QVERIFY(QFile::resize(root() + "/p/a.jsonl", 2)); })
                                   << qint64(45000) << QStringList{"p/a.jsonl"} << false;
        QTest::newRow("rewritten") << Change([] { write("q/c.jsonl", "{}\n", QIODevice::Truncate); }) << qint64(45000)
                                   << QStringList{"q/c.jsonl"} << false;
        QTest::newRow("replaced by a rename") << Change([] {
            write("p/.b.jsonl.tmp", "{\"new\":1}\n");
            QVERIFY(QFile::remove(root() + "/p/b.jsonl"));
            QVERIFY(QFile::rename(root() + "/p/.b.jsonl.tmp", root() + "/p/b.jsonl"));
        }) << qint64(45000) << QStringList{"p/b.jsonl"}
                                              << false;
        QTest::newRow("touched") << Change([] {
            QFile file(root() + "/p/b.jsonl");
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(QDateTime::currentDateTimeUtc().addDays(-1), QFileDevice::FileModificationTime));
        }) << qint64(45000) << QStringList{"p/b.jsonl"}
                                 << false;
        QTest::newRow("removed") << Change([] { QVERIFY(QFile::remove(root() + "/p/b.jsonl")); }) << qint64(45000)
                                 << QStringList{} << false;
        QTest::newRow("new log") << Change([] { write("p/d.jsonl", "{}\n"); }) << qint64(45000)
                                 << QStringList{"p/d.jsonl"} << false;
        QTest::newRow("other files") << Change([] {
            write("p/notes.txt", "{}\n");
            write("p/.hidden.jsonl", "{}\n");
            write(".cache/e.jsonl", "{}\n");
        }) << qint64(45000) << QStringList{}
                                     << false;
        QTest::newRow("new folders") << Change([] { write("r/s/e.jsonl", "{}\n"); }) << qint64(45000)
                                     << QStringList{"r/s/e.jsonl"} << false;
        QTest::newRow("folder moved in") << Change([] {
            QVERIFY(QDir().mkpath(TestHome::path() + "/elsewhere/t"));
            QFile file(TestHome::path() + "/elsewhere/t/f.jsonl");
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("{}\n");
            file.close();
            QVERIFY(QDir().rename(TestHome::path() + "/elsewhere/t", root() + "/t"));
        }) << qint64(45000) << QStringList{"t/f.jsonl"}
                                         << false;
        QTest::newRow("folder renamed") << Change([] { QVERIFY(QDir().rename(root() + "/q", root() + "/u")); })
                                        << qint64(45000) << QStringList{"p/a.jsonl", "p/b.jsonl", "u/c.jsonl"} << true;
        QTest::newRow("root removed") << Change([] { QVERIFY(QDir(root()).removeRecursively()); }) << qint64(45000)
                                      << QStringList{} << true;
        QTest::newRow("ten minutes on") << Change([] {}) << LogListing::relistMs << all << true;
    }

    void changes()
    {
        QFETCH(Change, change);
        QFETCH(qint64, laterMs);
        QFETCH(QStringList, changed);
        QFETCH(bool, listedAll);

        write("p/a.jsonl", "{\"a\":1}\n");
        write("p/b.jsonl", "{\"b\":1}\n");
        write("q/c.jsonl", "{\"c\":1}\n");
        LogListing listing(QFile::encodeName(root()).toStdString());
        std::vector<LogListing::File> files;
        listing.changed(1000, files);
        QVERIFY(listing.listedAll());
        QCOMPARE(relative(files), (QStringList{"p/a.jsonl", "p/b.jsonl", "q/c.jsonl"}));

        // Nothing changed since the listing: no log is looked at.
        files.clear();
        listing.changed(2000, files);
        QVERIFY(!listing.listedAll());
        QCOMPARE(relative(files), QStringList{});

        change();
        files.clear();
        listing.changed(1000 + laterMs, files);
        QCOMPARE(relative(files), changed);
        QCOMPARE(listing.listedAll(), listedAll);
        for (const LogListing::File& file : files)
            QCOMPARE(file.size, QFileInfo(QFile::decodeName(QByteArray::fromStdString(file.path))).size());

        // And once taken, a change isn't handed out again.
        files.clear();
        listing.changed(2000 + laterMs, files);
        QCOMPARE(relative(files), QStringList{});
    }

    // A link to a log is looked at on every pass: writes to its target happen in another folder.
    // The listing watches through the process's one inotify instance, which the event loop and
    // other owners read too: a change taken from the kernel by them still reaches each listing,
    // and one listing going doesn't end the watches of another on the same folders.
    void sharedWithOtherOwners()
    {
        write("p/a.jsonl", "{\"a\":1}\n");
        auto first = std::make_unique<LogListing>(QFile::encodeName(root()).toStdString());
        LogListing second(QFile::encodeName(root()).toStdString());
        std::vector<LogListing::File> files;
        first->changed(1000, files);
        second.changed(1000, files);
        QCOMPARE(FolderWatch::instances(), 1);

        write("p/a.jsonl", "{}\n");
        FolderWatch::drain(); // as the event loop does as soon as the kernel has something
        QCoreApplication::processEvents();
        for (LogListing* listing : {first.get(), &second}) {
            files.clear();
            listing->changed(2000, files);
            QVERIFY(!listing->listedAll());
            QCOMPARE(relative(files), QStringList{"p/a.jsonl"});
        }

        first.reset();
        write("p/a.jsonl", "{}\n");
        write("p/b.jsonl", "{}\n");
        files.clear();
        second.changed(3000, files);
        QVERIFY(!second.listedAll());
        QCOMPARE(relative(files), (QStringList{"p/a.jsonl", "p/b.jsonl"}));
    }

    void linkedLog()
    {
        const QString target = TestHome::path() + "/elsewhere/target.jsonl";
        QDir().mkpath(QFileInfo(target).path());
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{}\n");
        file.flush();
        QDir().mkpath(root() + "/p");
        QVERIFY(QFile::link(target, root() + "/p/link.jsonl"));
        LogListing listing(QFile::encodeName(root()).toStdString());
        std::vector<LogListing::File> files;
        listing.changed(1000, files);
        QCOMPARE(relative(files), QStringList{"p/link.jsonl"});
        file.write("{\"more\":1}\n");
        file.flush();
        files.clear();
        listing.changed(2000, files);
        QCOMPARE(relative(files), QStringList{"p/link.jsonl"});
        QCOMPARE(files.front().size, file.size());
    }
};

HALVANE_TEST_MAIN(TestLogListing)
#include "tst_loglisting.moc"
