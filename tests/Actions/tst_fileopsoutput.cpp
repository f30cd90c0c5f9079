/*
 * Checks how results get their file names and when those names appear on disk. FileOps::output
 * turns a source path, a suffix and an extension into a free final name and claims it through a
 * hidden working file, whose path comes from workingPath. OutputClaim wraps such a claim: the
 * writer fills path(), and keep() then moves the bytes to the final name or, if that was taken
 * meanwhile, to a numbered one. Other tests cover the choice of folder, the cleaning of typed
 * names and a real encode watched through its progress callback.
 */
#include "Actions/AudioOps.h"
#include "Actions/FileOps.h"
#include "Actions/OutputClaim.h"
#include "Actions/VideoOps.h"
#include "ActionsFixture.h"
#include "Support/Paths.h"
#include "Unprivileged.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>
#include <QtConcurrent>

#include <sys/resource.h>
#include <sys/stat.h>

// Qt Test runs the private slots in the order they are declared and calls a test once for each row
// of the slot with the same name plus _data. A failed QCOMPARE or QVERIFY returns from the current
// slot at once, so what must be undone has to happen before a check or in a guard.
class TestFileOpsOutput : public QObject {
    Q_OBJECT

    QString downloads() const { return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation); }

private slots:
    // Runs before the first data slot, so the rows that read QDir::tempPath() see the temporary
    // folder as it stands after this call.
    void initTestCase() { ActionsFixture::moveTemporaryFolder(); }

    // The rule behind the rows: the base name, then the suffix in parentheses, then the new
    // extension. If that is taken, a number starting at 2 goes inside the same parentheses.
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
        // The search stops at the first free number, here 2, and doesn't continue from the highest
        // one present.
        QTest::newRow("gap filled first") << "Photo.png" << QStringList{"Photo (compressed).jpg", "Photo (compressed 3).jpg"}
                                          << "compressed"
                                          << "jpg"
                                          << "Photo (compressed 2).jpg";
        // With no suffix there are no parentheses at all. The source doesn't get in the way,
        // because its extension differs from m4a.
        QTest::newRow("empty suffix") << "Photo.png" << QStringList{} << ""
                                      << "m4a"
                                      << "Photo.m4a";
        // Without a suffix to share them with, the number gets parentheses of its own.
        QTest::newRow("empty suffix taken") << "Photo.png" << QStringList{"Photo.m4a"} << ""
                                            << "m4a"
                                            << "Photo (2).m4a";
        // Just the last extension is dropped: a.b.png has the base a.b, not a.
        QTest::newRow("dots in base") << "a.b.png" << QStringList{} << "rotated"
                                      << "pdf"
                                      << "a.b (rotated).pdf";
        // A name without a dot is all base, and the new extension is simply added.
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
        // The taken names must be on disk before output() is called, because it judges a name by
        // what stands in the folder.
        for (const QString& name : present)
            ActionsFixture::junk(dir + '/' + name);
        const QString out = FileOps::output(dir + '/' + source, suffix, ext);
        QCOMPARE(out, dir + '/' + expected);
        // Claimed through its hidden working file; the name itself is free until the result is whole.
        QVERIFY(!QFileInfo::exists(out));
        // The hidden name keeps the real extension last: Photo (compressed).jpg is written as
        // .Photo (compressed).partial.jpg.
        QCOMPARE(QFileInfo(FileOps::workingPath(out)).fileName(), '.' + QFileInfo(expected).completeBaseName() + ".partial." + ext);
        QCOMPARE(QFileInfo(FileOps::workingPath(out)).size(), 0);
    }

    // A row with diverted set expects the result in Downloads instead of beside the source. That
    // holds for sources in the program's data folder, in the temporary folder and in folders that
    // can't be written to.
    void folder_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("diverted");
        QTest::newRow("ordinary") << TestHome::path() + "/work/plain" << false;
        QTest::newRow("data folder") << Paths::root() + "/shelf" << true;
        QTest::newRow("temporary folder") << QDir::tempPath() + "/x" << true;
        // The temporary folder counts as well as what lies below it.
        QTest::newRow("temporary folder itself") << QDir::tempPath() << true;
        // Shares its leading text with the temporary folder but is a different folder, as /tmpx is
        // to /tmp. Comparing paths without the separator would divert it by mistake.
        QTest::newRow("sibling of temporary folder") << QDir::tempPath() + "x" << false;
        QTest::newRow("sibling of data folder") << Paths::root() + "-old" << false;
        QTest::newRow("unwritable") << TestHome::path() + "/work/locked" << true;
    }

    void folder()
    {
        QFETCH(QString, folder);
        QFETCH(bool, diverted);
        // Root may write whatever the permission bits say, so the locked row means something only
        // for an ordinary user.
        if (folder.endsWith("locked"))
            HALVANE_AS_UNPRIVILEGED_USER();
        // The folder has to exist before its mode can be changed.
        QDir().mkpath(folder);
        // 0555 lets everybody read and enter the folder and nobody write to it.
        if (folder.endsWith("locked"))
            ::chmod(QFile::encodeName(folder).constData(), 0555);
        // Makes sure the locked row really tests an unwritable folder. For the other rows the
        // first half is already true.
        QVERIFY(!folder.endsWith("locked") || !QFileInfo(folder).isWritable());
        // a.png is never created: the folder in the path decides, not the file.
        QCOMPARE(FileOps::outputFolder(folder + "/a.png"), diverted ? downloads() : folder);
        // A diverted result needs a folder that exists, not just a path to one.
        if (diverted)
            QVERIFY(QFileInfo(downloads()).isDir());
    }

    // Two jobs asking for the same name at the same moment get different names.
    void noOverwriteRace()
    {
        const QString dir = ActionsFixture::fresh(QStringLiteral("race"));
        const QString source = dir + "/clip.mov";
        QList<QFuture<QString>> futures;
        // Each job captures its own copy of the source path and asks for the very same name, so
        // the claims compete on the thread pool.
        for (int i = 0; i < 16; ++i)
            futures << QtConcurrent::run([source] { return FileOps::output(source, "muted", "mov"); });
        QSet<QString> names;
        // result() waits for its job, so the set is complete after the loop.
        for (auto& f : futures)
            names.insert(f.result());
        // A set drops duplicates, so 16 entries mean that no two jobs were given the same name.
        QCOMPARE(names.size(), 16);
        QVERIFY(names.contains(dir + "/clip (muted).mov"));
        // The plain name is the first claim and numbering starts at 2, so the sixteenth claim
        // carries the number 16.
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
        // Only the soft limit is lowered. The hard limit stays as it was, which is what allows the
        // old value to be set again below.
        rlimit low = old;
        low.rlim_cur = 3; // only the standard streams: every new descriptor fails
        QCOMPARE(setrlimit(RLIMIT_NOFILE, &low), 0);
        const QString out = FileOps::output(dir + "/Photo.png", "compressed", "jpg");
        // Put back before the result is checked: a failed check leaves the function, and the tests
        // after it would run without file handles.
        QCOMPARE(setrlimit(RLIMIT_NOFILE, &old), 0);
        // The existing photo must be stepped over even though creating a file fails for both
        // names, so the answer is number 2.
        QCOMPARE(out, dir + "/Photo (compressed 2).jpg");
        QVERIFY(keep.open(QIODevice::ReadOnly));
        // The same content as before shows that the attempt neither emptied nor replaced the file.
        QCOMPARE(keep.readAll(), QByteArray("keep"));
    }

    // What a user types becomes one part of a path, so it must not be able to name another folder.
    void typedNames_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "Report"
                               << "Report";
        // The slashes go and the dots stay. Without a separator the dots no longer lead to a
        // parent folder.
        QTest::newRow("separators") << "../../etc/passwd"
                                    << "....etcpasswd";
        // Newline and tab are removed, not turned into spaces.
        QTest::newRow("control characters") << QString("a\nb\tc") << "abc";
    }

    void typedNames()
    {
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        QCOMPARE(FileOps::fileNamePart(typed), expected);
    }

    // File systems commonly limit a name to 255 bytes, not characters. Each é takes two bytes in
    // UTF-8, so the 400 typed here would need 800.
    void longNamesFit()
    {
        const QString dir = ActionsFixture::fresh(QStringLiteral("long"));
        const QString out = FileOps::claimNamed(dir, QString(400, QChar(0x00e9)), "pdf");
        QVERIFY(QFileInfo::exists(FileOps::workingPath(out)));
        // The hidden name is the one that must fit: its leading dot and .partial make it 9 bytes
        // longer than the final name.
        QVERIFY(QFileInfo(FileOps::workingPath(out)).fileName().toUtf8().size() <= 255);
        // The first claim still holds the shortened name, so this one needs a number. The
        // shortening has to leave room for it and for the extension.
        const QString second = FileOps::claimNamed(dir, QString(400, QChar(0x00e9)), "pdf");
        QVERIFY(second.endsWith(" (2).pdf"));
    }

    // An encode writes its hidden working file: killed at any moment of it, nothing stands under
    // the name of a finished output; the name comes once the result is whole, and a failed step
    // leaves nothing behind.
    void outputIsNamedOnlyWhenWhole_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("video") << "video";
        QTest::newRow("audio") << "audio";
    }

    void outputIsNamedOnlyWhenWhole()
    {
        QFETCH(QString, kind);
        const QString dir = ActionsFixture::fresh(QStringLiteral("whole-") + kind);
        const QString source = kind == "video" ? ActionsFixture::video(dir + "/clip.mov", 2) : ActionsFixture::tone(dir + "/tone.wav", 2);
        QVERIFY(!source.isEmpty());
        // Taken before the encode starts, so that anything new in the folder can be told from the
        // source.
        const QStringList before = QDir(dir).entryList(QDir::Files | QDir::NoDotAndDotDot);
        // Guards both lists, as progress may be reported from another thread.
        QMutex lock;
        QStringList midway; // the names a user sees while the encode runs
        QStringList working; // the hidden ones
        // Lists the folder at every progress report. Without QDir::Hidden the listing leaves out
        // dot files, so a name that lands in midway is one a user would see too early.
        const auto look = [&](double) {
            QMutexLocker l(&lock);
            for (const QString& name : QDir(dir).entryList(QDir::Files | QDir::NoDotAndDotDot))
                if (!before.contains(name))
                    midway << name;
            // With QDir::Hidden the dot files are listed too, and the filter keeps those with the
            // working file's marker.
            working << QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).filter(".partial.");
        };
        const auto out = kind == "video" ? VideoOps::compress(source, VideoOps::Compression::Light, look)
                                         : AudioOps::convert(source, AudioOps::Format::M4A, look);
        QVERIFY2(out, out ? "" : qPrintable(out.error().message));
        QVERIFY(!working.isEmpty()); // looked at while it ran
        QCOMPARE(midway, QStringList());
        QVERIFY(QFileInfo(*out).size() > 0);
        // Success moves the working file to its final name, so no marked name may remain.
        QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).filter(".partial."), QStringList());

        // A step that fails on the way takes its working file with it.
        const QString junk = ActionsFixture::junk(dir + "/junk.mov");
        QVERIFY(!VideoOps::compress(junk, VideoOps::Compression::Light));
        QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).filter(".partial."), QStringList());
    }

    // A name taken by someone else while the output was made is never replaced.
    void keepNeverReplaces()
    {
        const QString dir = ActionsFixture::fresh(QStringLiteral("keep"));
        // path() is the hidden working file to write to, finalPath() the name it is meant to get.
        OutputClaim out(FileOps::output(dir + "/Photo.png", "compressed", "jpg"));
        QVERIFY(QFileInfo::exists(out.path()));
        // Somebody else takes the final name after it was chosen, which the claim doesn't prevent.
        const QString other = ActionsFixture::junk(out.finalPath());
        QFile written(out.path());
        QVERIFY(written.open(QIODevice::WriteOnly));
        written.write("mine");
        written.close();
        const auto kept = out.keep();
        QVERIFY(kept);
        // keep() treats the whole taken name as the base, so the number gets its own parentheses:
        // Photo (compressed) (2).jpg, where output() would have given Photo (compressed 2).jpg.
        QCOMPARE(QFileInfo(*kept).fileName(), QStringLiteral("Photo (compressed) (2).jpg"));
        // A file that can't be opened reads as empty, which fails the comparisons below.
        const auto bytes = [](const QString& path) {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        QCOMPARE(bytes(other), QByteArray("this is not what the name says"));
        QCOMPARE(bytes(*kept), QByteArray("mine"));
        QVERIFY(!QFileInfo::exists(out.path()));
    }

    // A working file being written holds its name; one a writer cut short left a day ago doesn't.
    void workingFilesHoldTheirNames()
    {
        const QString dir = ActionsFixture::fresh(QStringLiteral("working"));
        // Only the hidden file exists here. The final name is free, yet it counts as taken.
        const QString busy = ActionsFixture::junk(dir + "/.Photo (compressed).partial.jpg");
        QCOMPARE(QFileInfo(FileOps::output(dir + "/Photo.png", "compressed", "jpg")).fileName(), QStringLiteral("Photo (compressed 2).jpg"));
        QFile stale(busy);
        // ReadWrite opens the file without emptying it, and setFileTime needs an open file.
        QVERIFY(stale.open(QIODevice::ReadWrite));
        // Two days back is well past the one day after which a working file stops holding its
        // name.
        QVERIFY(stale.setFileTime(QDateTime::currentDateTime().addDays(-2), QFileDevice::FileModificationTime));
        stale.close();
        // The old claim is taken over, so the plain name comes back although number 2 was handed
        // out above.
        QCOMPARE(QFileInfo(FileOps::output(dir + "/Photo.png", "compressed", "jpg")).fileName(), QStringLiteral("Photo (compressed).jpg"));
        QCOMPARE(QFileInfo(busy).size(), 0); // claimed anew
    }

    // A missing file has size 0, so a caller can't tell it from an empty one by this value.
    void fileSizeOfMissingFile() { QCOMPARE(FileOps::fileSize(TestHome::path() + "/nothing-here"), 0); }
};

// The class is defined in a source file, not a header, so its moc output has to be included after
// it.
HALVANE_TEST_GUI_MAIN(TestFileOpsOutput)
#include "tst_fileopsoutput.moc"
