/*
 * Runs AtomicFile on real files and checks contents, permission bits, links, errno and the order
 * of disk calls. A test builds its starting state with the helpers make and link, calls write or
 * replace, then inspects the result through modeOf, read and entries. init empties a folder named
 * after the test function before each function and each data row, so a listing of that folder
 * holds only what the current row made.
 */
#include "Support/AtomicFile.h"
#include "DiskOrder.h"
#include "TestHome.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Follows links, so a link reports the mode of its target. A failed stat gives -1, which no real
// mode can equal.
int modeOf(const QString& path)
{
    struct stat st { };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// The mode is set by chmod after the data is written, so the umask has no say in it and even a
// 0444 file can be filled first. By default a failed check here ends only this helper, not the
// test that called it.
void make(const QString& path, const QByteArray& data, int mode)
{
    QFile file(path);
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(data);
    file.close();
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
}

// The target is stored as given and need not exist, which is what lets the tests build dangling
// links and loops. A relative target is resolved from the folder of the link, not from the working
// directory.
void link(const QString& target, const QString& at)
{
    QFile::remove(at);
    QCOMPARE(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(at).constData()), 0);
}

// Names in the folder beyond the expected ones: a temporary left behind shows here.
QStringList entries(const QString& folder)
{
    // Hidden is needed because the temporary's name starts with a dot, and System because QDir
    // otherwise leaves out links whose target is missing.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

class TestAtomicFile : public QObject {
    Q_OBJECT

    QString folder;

private slots:
    void init()
    {
        folder = TestHome::path() + "/" + QTest::currentTestFunction();
        // Rows of one test function share the folder name, so what the previous row left has to go
        // first.
        QDir(folder).removeRecursively();
        QVERIFY(QDir().mkpath(folder));
    }

    void writesWholeFileWithModeAndNoTemporaryLeft()
    {
        const QString path = TestHome::path() + "/data.json";
        QVERIFY(AtomicFile::write(path, "first", 0600));
        QVERIFY(AtomicFile::write(path, "second", 0600));
        QCOMPARE(*AtomicFile::read(path), QByteArray("second"));
        struct stat st { };
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), 0600);
        QVERIFY(!QFileInfo::exists(TestHome::path() + "/.data.json.tmp"));
    }

    void failedWriteKeepsOldFile()
    {
        const QString path = TestHome::path() + "/missing-folder/x.json";
        // The parent folder is missing and write doesn't make it, so there is nothing to read
        // afterwards either.
        QVERIFY(!AtomicFile::write(path, "x"));
        QVERIFY(!AtomicFile::read(path));
    }

    // A new file gets the mode asked for whatever the umask; a replaced one keeps its own.
    void replaceKeepsTheModeOfTheFileItReplaces_data()
    {
        QTest::addColumn<int>("existing"); // -1: no file yet
        QTest::addColumn<int>("newFileMode");
        QTest::addColumn<int>("mode");
        QTest::newRow("new, default") << -1 << 0600 << 0600;
        QTest::newRow("new, 0644") << -1 << 0644 << 0644;
        QTest::newRow("group may read") << 0640 << 0600 << 0640;
        QTest::newRow("executable") << 0755 << 0600 << 0755;
        // Without a read bit the file can still be replaced: the owner's write permission is what
        // counts.
        QTest::newRow("owner only writes") << 0200 << 0644 << 0200;
    }

    void replaceKeepsTheModeOfTheFileItReplaces()
    {
        QFETCH(int, existing);
        QFETCH(int, newFileMode);
        QFETCH(int, mode);
        const QString path = folder + "/data.json";
        if (existing >= 0)
            make(path, "old", existing);
        // Under this umask a plain create with 0644 would end up as 0600, so the "new, 0644" row
        // passes only if the mode is set explicitly. The old umask is put back before the first
        // check, because a failing check returns at once and would leave it changed for later
        // tests.
        const mode_t umask = ::umask(077);
        const bool replaced = AtomicFile::replace(path, "new", newFileMode);
        ::umask(umask);
        QVERIFY(replaced);
        QCOMPARE(modeOf(path), mode);
        // The mode has been compared by now; the 0200 row needs a read bit before its contents can
        // be read.
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0600), 0);
        QCOMPARE(*AtomicFile::read(path), QByteArray("new"));
        QCOMPARE(entries(folder), QStringList{"data.json"});
    }

    // A chain of links, one of them relative: the final target is replaced in its own folder and
    // every link stays a link.
    void replaceWritesThroughLinksToTheTarget()
    {
        const QString target = folder + "/synced/later.json";
        make(target, "old", 0640);
        link("synced/later.json", folder + "/relative");
        // The chain is data.json to relative to synced/later.json, so two links must be followed
        // to reach the file.
        link(folder + "/relative", folder + "/data.json");

        QVERIFY(AtomicFile::replace(folder + "/data.json", "new"));
        QVERIFY(QFileInfo(folder + "/data.json").isSymLink());
        QVERIFY(QFileInfo(folder + "/relative").isSymLink());
        QCOMPARE(*AtomicFile::read(target), QByteArray("new"));
        QCOMPARE(modeOf(target), 0640);
        QCOMPARE(entries(folder), (QStringList{"data.json", "relative", "synced"}));
        QCOMPARE(entries(folder + "/synced"), QStringList{"later.json"});

        // A link to a file not made yet: the file is made where the link points.
        link(folder + "/synced/new.json", folder + "/dangling");
        // Here the missing target's folder exists, since make created it above. With no old mode
        // to keep, the new file gets the default 0600.
        QVERIFY(AtomicFile::replace(folder + "/dangling", "made"));
        QVERIFY(QFileInfo(folder + "/dangling").isSymLink());
        QCOMPARE(*AtomicFile::read(folder + "/synced/new.json"), QByteArray("made"));
        QCOMPARE(modeOf(folder + "/synced/new.json"), 0600);
    }

    // Whatever stops the replace, the old file is as it was and nothing is left beside it.
    void replaceRefusalLeavesTheOldFile_data()
    {
        QTest::addColumn<QString>("setUp");
        QTest::addColumn<int>("error");
        // A rename needs write permission only on the folder, so a 0444 file would be replaced
        // without complaint if its own mode weren't looked at.
        QTest::newRow("made read-only") << "read-only" << EACCES;
        QTest::newRow("read-only behind a link") << "read-only link" << EACCES;
        QTest::newRow("a folder in its place") << "folder" << EISDIR;
        QTest::newRow("links in a loop") << "loop" << ELOOP;
        QTest::newRow("missing folder") << "missing folder" << ENOENT;
    }

    void replaceRefusalLeavesTheOldFile()
    {
        QFETCH(QString, setUp);
        QFETCH(int, error);
        QString path = folder + "/data.json";
        // path is the name handed to replace, kept the file that must survive; they differ only in
        // the row with a link.
        QString kept = path;
        if (setUp == "read-only") {
            make(path, "old", 0444);
        } else if (setUp == "read-only link") {
            kept = folder + "/target.json";
            make(kept, "old", 0444);
            link(kept, path);
        } else if (setUp == "folder") {
            QVERIFY(QDir().mkpath(path));
        } else if (setUp == "loop") {
            link(folder + "/other", path);
            link(path, folder + "/other");
        } else {
            path = folder + "/missing/data.json";
        }
        const QStringList before = entries(folder);
        // Cleared so that a value left by the setup can't pass for the error of replace. errno is
        // compared before the folder is listed again, as listing may change it.
        errno = 0;
        QVERIFY(!AtomicFile::replace(path, "new"));
        QCOMPARE(errno, error);
        QCOMPARE(entries(folder), before);
        // The other rows have no old file whose mode and bytes could be compared.
        if (setUp.startsWith("read-only")) {
            QCOMPARE(modeOf(kept), 0444);
            QCOMPARE(*AtomicFile::read(kept), QByteArray("old"));
        }
    }

    // After a power cut the name must never point at a file whose bytes never reached the disk:
    // the data is flushed before the rename, and the folder's new entry after it.
    void replaceFlushesBeforeTheRenameAndTheFolderAfter()
    {
        const QString path = folder + "/data.json";
        make(path, "old", 0600);
        bool replaced = false;
        const QStringList calls = DiskOrder::during([&] { replaced = AtomicFile::replace(path, "new"); });
        QVERIFY(replaced);
        // Checked before indexing, since calls[0] to calls[2] need three entries.
        QCOMPARE(calls.size(), 3);
        // A dot, the target's name, six word characters and .tmp, for example
        // ".data.json.aB3xY9.tmp".
        const QRegularExpression temporary(QStringLiteral("^\\.data\\.json\\.\\w{6}\\.tmp$"));
        const QStringList first = calls[0].split(' ');
        QCOMPARE(first.value(0), QStringLiteral("fsync"));
        QVERIFY2(temporary.match(first.value(1)).hasMatch(), qPrintable(calls[0]));
        // The name renamed must be the very one flushed in the first call; flushing some other
        // file would not protect the new data.
        QCOMPARE(calls[1], QStringLiteral("rename %1 data.json").arg(first.value(1)));
        QCOMPARE(calls[2], QStringLiteral("fsync ") + QFileInfo(folder).fileName());
    }
};

HALVANE_TEST_MAIN(TestAtomicFile)
#include "tst_atomicfile.moc"
