#include "Actions/FileOps.h"
#include "ActionsFixture.h"
#include "Support/Paths.h"
#include "Unprivileged.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QtConcurrent>

#include <sys/resource.h>
#include <sys/stat.h>

class TestFileOpsOutput : public QObject {
    Q_OBJECT

    QString downloads() const { return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation); }

private slots:
    void initTestCase() { ActionsFixture::moveTemporaryFolder(); }

    void naming_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QString>("expected");
        QTest::newRow("suffix") << "Photo.png" << QStringList{} << "compressed"
                                << "jpg"
                                << "Photo (compressed).jpg";
        QTest::newRow("suffix taken") << "Photo.png" << QStringList{"Photo (compressed).jpg"} << "compressed"
                                      << "jpg"
                                      << "Photo (compressed 2).jpg";
        QTest::newRow("third") << "Photo.png" << QStringList{"Photo (compressed).jpg", "Photo (compressed 2).jpg"}
                               << "compressed"
                               << "jpg"
                               << "Photo (compressed 3).jpg";
        QTest::newRow("gap filled first") << "Photo.png" << QStringList{"Photo (compressed).jpg", "Photo (compressed 3).jpg"}
                                          << "compressed"
                                          << "jpg"
                                          << "Photo (compressed 2).jpg";
        QTest::newRow("empty suffix") << "Photo.png" << QStringList{} << ""
                                      << "m4a"
                                      << "Photo.m4a";
        QTest::newRow("empty suffix taken") << "Photo.png" << QStringList{"Photo.m4a"} << ""
                                            << "m4a"
                                            << "Photo (2).m4a";
        QTest::newRow("dots in base") << "a.b.png" << QStringList{} << "rotated"
                                      << "pdf"
                                      << "a.b (rotated).pdf";
        QTest::newRow("no extension") << "README" << QStringList{} << "x"
                                      << "png"
                                      << "README (x).png";
    }

    void naming()
    {
        QFETCH(QString, source);
        QFETCH(QStringList, present);
        QFETCH(QString, suffix);
        QFETCH(QString, ext);
        QFETCH(QString, expected);
        const QString dir = ActionsFixture::fresh(QStringLiteral("naming"));
        for (const QString& name : present)
            ActionsFixture::junk(dir + '/' + name);
        const QString out = FileOps::output(dir + '/' + source, suffix, ext);
        QCOMPARE(out, dir + '/' + expected);
        QVERIFY(QFileInfo::exists(out)); // claimed
        QCOMPARE(QFileInfo(out).size(), 0);
    }

    void folder_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("diverted");
        QTest::newRow("ordinary") << TestHome::path() + "/work/plain" << false;
        QTest::newRow("data folder") << Paths::root() + "/shelf" << true;
        QTest::newRow("temporary folder") << QDir::tempPath() + "/x" << true;
        QTest::newRow("temporary folder itself") << QDir::tempPath() << true;
        QTest::newRow("sibling of temporary folder") << QDir::tempPath() + "x" << false;
        QTest::newRow("sibling of data folder") << Paths::root() + "-old" << false;
        QTest::newRow("unwritable") << TestHome::path() + "/work/locked" << true;
    }

    void folder()
    {
        QFETCH(QString, folder);
        QFETCH(bool, diverted);
        if (folder.endsWith("locked"))
            HALVANE_AS_UNPRIVILEGED_USER();
        QDir().mkpath(folder);
        if (folder.endsWith("locked"))
            ::chmod(QFile::encodeName(folder).constData(), 0555);
        QVERIFY(!folder.endsWith("locked") || !QFileInfo(folder).isWritable());
        QCOMPARE(FileOps::outputFolder(folder + "/a.png"), diverted ? downloads() : folder);
        if (diverted)
            QVERIFY(QFileInfo(downloads()).isDir());
    }

    // Two jobs asking for the same name at the same moment get different names.
    void noOverwriteRace()
    {
        const QString dir = ActionsFixture::fresh(QStringLiteral("race"));
        const QString source = dir + "/clip.mov";
        QList<QFuture<QString>> futures;
        for (int i = 0; i < 16; ++i)
            futures << QtConcurrent::run([source] { return FileOps::output(source, "muted", "mov"); });
        QSet<QString> names;
        for (auto& f : futures)
            names.insert(f.result());
        QCOMPARE(names.size(), 16);
        QVERIFY(names.contains(dir + "/clip (muted).mov"));
        QVERIFY(names.contains(dir + "/clip (muted 16).mov"));
    }

    // Out of file handles, the exclusive create fails before the name is looked at: a name that
    // is there already must still not be handed out.
    void openErrorsNeverGiveAnExistingName()
    {
        const QString dir = ActionsFixture::fresh(QStringLiteral("handles"));
        const QString taken = dir + "/Photo (compressed).jpg";
        QFile keep(taken);
        QVERIFY(keep.open(QIODevice::WriteOnly));
        keep.write("keep");
        keep.close();
        rlimit old{};
        QCOMPARE(getrlimit(RLIMIT_NOFILE, &old), 0);
        rlimit low = old;
        low.rlim_cur = 3; // only the standard streams: every new descriptor fails
        QCOMPARE(setrlimit(RLIMIT_NOFILE, &low), 0);
        const QString out = FileOps::output(dir + "/Photo.png", "compressed", "jpg");
        QCOMPARE(setrlimit(RLIMIT_NOFILE, &old), 0);
        QCOMPARE(out, dir + "/Photo (compressed 2).jpg");
        QVERIFY(keep.open(QIODevice::ReadOnly));
        QCOMPARE(keep.readAll(), QByteArray("keep"));
    }

    void typedNames_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "Report"
                               << "Report";
        QTest::newRow("separators") << "../../etc/passwd"
                                    << "....etcpasswd";
        QTest::newRow("control characters") << QString("a\nb\tc") << "abc";
    }

    void typedNames()
    {
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        QCOMPARE(FileOps::fileNamePart(typed), expected);
    }

    void longNamesFit()
    {
        const QString dir = ActionsFixture::fresh(QStringLiteral("long"));
        const QString out = FileOps::claimNamed(dir, QString(400, QChar(0x00e9)), "pdf");
        QVERIFY(QFileInfo::exists(out));
        QVERIFY(QFileInfo(out).fileName().toUtf8().size() <= 255);
        const QString second = FileOps::claimNamed(dir, QString(400, QChar(0x00e9)), "pdf");
        QVERIFY(second.endsWith(" (2).pdf"));
    }

    void fileSizeOfMissingFile() { QCOMPARE(FileOps::fileSize(TestHome::path() + "/nothing-here"), 0); }
};

HALVANE_TEST_GUI_MAIN(TestFileOpsOutput)
#include "tst_fileopsoutput.moc"
