/*
 * Checks AtomicFile::replace on files reached directly and through links, and the cases it must
 * refuse. Each test and data row starts in a new temporary folder made by init, puts the old files
 * there with AtomicFile::write, then calls replace and compares contents, mode and folder
 * listings. The listings are exact, so a stray temporary or a link turned into a file's neighbour
 * fails the test.
 */
#include "Support/AtomicFile.h"
#include "TestHome.h"

#include <QDir>
#include <QFileInfo>

#include <memory>

#include <sys/stat.h>

namespace {

// Gives the mode of a link's target, not of the link, and -1 when nothing can be reached.
int modeOf(const QString& path)
{
    struct stat st { };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

QStringList entries(const QString& folder)
{
    // Dangling and looping links are listed only with System, and dot files only with Hidden; the
    // exact comparisons below rely on both.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

class TestAtomicReplace : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_folder;
    QString root() const { return m_folder->path(); }

private slots:
    // Assigning the new folder destroys the previous QTemporaryDir, which by default deletes its
    // folder with all contents.
    void init() { m_folder = std::make_unique<QTemporaryDir>(TestHome::path() + "/replace-XXXXXX"); }

    // A synced folder holds links to the real files: the real file changes, the link stays,
    // and the temporary lives (and goes) beside the real file.
    void writesThroughLinks_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("points");
        QTest::newRow("absolute") << "synced/item.ics"
                                  << "%1/store/item.ics";
        QTest::newRow("relative") << "synced/item.ics"
                                  << "../store/item.ics";
        // Relative targets start from the link's own folder: synced/item.ics leads to
        // synced/middle.ics, and that one to store/item.ics.
        QTest::newRow("link to a link") << "synced/item.ics"
                                        << "../synced/middle.ics";
    }

    void writesThroughLinks()
    {
        QFETCH(QString, link);
        QFETCH(QString, points);
        QVERIFY(QDir().mkpath(root() + "/store"));
        QVERIFY(QDir().mkpath(root() + "/synced"));
        QVERIFY(AtomicFile::write(root() + "/store/item.ics", "old", 0644));
        // Made in every row, though only one row goes through it, so the expected listing of
        // synced is the same for all.
        QVERIFY(QFile::link("../store/item.ics", root() + "/synced/middle.ics"));
        // Only the absolute row names the folder.
        QVERIFY(QFile::link(QString(points).replace(QStringLiteral("%1"), root()), root() + '/' + link));

        QVERIFY(AtomicFile::replace(root() + '/' + link, "new"));
        QVERIFY(QFileInfo(root() + '/' + link).isSymLink());
        QCOMPARE(*AtomicFile::read(root() + "/store/item.ics"), QByteArray("new"));
        // 0644 differs from the 0600 a new file gets by default, so this shows the old mode was
        // carried over.
        QCOMPARE(modeOf(root() + "/store/item.ics"), 0644);
        QCOMPARE(entries(root() + "/store"), QStringList({"item.ics"}));
        QCOMPARE(entries(root() + "/synced"), QStringList({"item.ics", "middle.ics"}));
    }

    void keepsTheModeOfTheFileReplaced_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("0644") << 0644;
        QTest::newRow("0600") << 0600;
        // The group's write bit is one that a common umask of 022 would strip from a newly created
        // file.
        QTest::newRow("0664") << 0664;
        QTest::newRow("0755") << 0755;
    }

    void keepsTheModeOfTheFileReplaced()
    {
        QFETCH(int, mode);
        const QString path = root() + "/item.ics";
        QVERIFY(AtomicFile::write(path, "old", mode));
        QVERIFY(AtomicFile::replace(path, "new"));
        QCOMPARE(*AtomicFile::read(path), QByteArray("new"));
        QCOMPARE(modeOf(path), mode);
        QCOMPARE(entries(root()), QStringList({"item.ics"}));
    }

    void aNewFileGetsTheModeAsked()
    {
        // No mode is passed here, so this pins the default of 0600.
        QVERIFY(AtomicFile::replace(root() + "/a.ics", "a"));
        QCOMPARE(modeOf(root() + "/a.ics"), 0600);
        QVERIFY(AtomicFile::replace(root() + "/b.ics", "b", 0644));
        QCOMPARE(modeOf(root() + "/b.ics"), 0644);
    }

    void refusesAndKeepsTheOldFile()
    {
        // No write permission for its user: another program marked it read-only.
        const QString readOnly = root() + "/read-only.ics";
        QVERIFY(AtomicFile::write(readOnly, "old", 0444));
        QVERIFY(!AtomicFile::replace(readOnly, "new"));
        QCOMPARE(*AtomicFile::read(readOnly), QByteArray("old"));
        QCOMPARE(modeOf(readOnly), 0444);
        // A link into a folder that isn't there.
        QVERIFY(QFile::link(root() + "/gone/x.ics", root() + "/dangling.ics"));
        // replace makes a missing target file but not a missing folder, so the link is left
        // dangling as it was.
        QVERIFY(!AtomicFile::replace(root() + "/dangling.ics", "new"));
        QVERIFY(QFileInfo(root() + "/dangling.ics").isSymLink());
        // A loop of links.
        QVERIFY(QFile::link(root() + "/loop-b", root() + "/loop-a"));
        // Closes the loop: loop-a leads to loop-b and back, so no final target exists.
        QVERIFY(QFile::link(root() + "/loop-a", root() + "/loop-b"));
        QVERIFY(!AtomicFile::replace(root() + "/loop-a", "new"));
        // One listing covers all three refusals: no temporary remains, and the folder "gone" was
        // not created.
        QCOMPARE(entries(root()), QStringList({"dangling.ics", "loop-a", "loop-b", "read-only.ics"}));
    }
};

HALVANE_TEST_MAIN(TestAtomicReplace)
#include "tst_atomicreplace.moc"
