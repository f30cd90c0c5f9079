/*
 * Drives failed saves through EditorControls and checks the toast text and the bytes left on disk.
 * One test runs once per cause: it builds a folder holding an old file, breaks it in the way the
 * row names, then saves. The other makes the export folder a small full disk, drags out, frees
 * room and drags again. In both, the old file has to be written before the disk is filled or made
 * read-only.
 */
#include "Editor/EditorControls.h"
#include "EditorFixture.h"
#include "SmallDisk.h"

#include <QFile>
#include <QScopeGuard>

#include <sys/mount.h>
#include <sys/stat.h>

namespace {

// A file that can't be opened reads as "(missing)", so one comparison covers both kept bytes and
// an absent file.
QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

const QByteArray oldShot = QByteArray("an earlier shot, kept whole\n").repeated(180); // about 5 KB

} // namespace

// A save that can't be written, from the editor's Save button and its drag-out handle: the user
// is told why in one sentence, and the file that was there stays byte for byte.
class ShotSaveFailureTest : public QObject {
    Q_OBJECT

private slots:
    void saveTellsWhyAndKeepsTheOldFile_data()
    {
        // The test body matches these strings literally, so a new cause needs its own setup branch
        // there as well as a row.
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QString>("toast");
        QTest::newRow("full disk") << "full"
                                   << "Couldn't save shot.png: the disk is full.";
        QTest::newRow("read-only disk") << "read-only disk"
                                        << "Couldn't save shot.png: the disk is read-only.";
        QTest::newRow("read-only file") << "read-only file"
                                        << "Couldn't save shot.png: permission denied.";
        QTest::newRow("missing folder") << "missing folder"
                                        << "Couldn't save shot.png: the folder it goes in is missing.";
    }

    void saveTellsWhyAndKeepsTheOldFile()
    {
        QFETCH(QString, cause);
        QFETCH(QString, toast);
        const bool onSmallDisk = cause == "full" || cause == "read-only disk";
        if (onSmallDisk && !SmallDisk::available())
            QSKIP("No mount namespace here for a small disk.");
        QTemporaryDir home(TestHome::path() + "/save-XXXXXX");
        // "gone" is never created, while "disk" is made for every row and doubles as the mount
        // point.
        const QString folder = cause == "missing folder" ? home.filePath("gone") : home.filePath("disk");
        QDir().mkpath(home.filePath("disk"));
        QString mounted;
        // Captures by reference, so it sees the path set once the mount succeeds. Being declared
        // after home, it runs before the temporary folder is removed.
        const auto unmount = qScopeGuard([&] { SmallDisk::unmount(mounted); });
        if (onSmallDisk) {
            QVERIFY(SmallDisk::mount(folder));
            mounted = folder;
        }
        const QString path = folder + "/shot.png";
        if (cause != "missing folder") {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly) && old.write(oldShot) == oldShot.size());
            old.close();
        }
        if (cause == "full")
            SmallDisk::fill(folder);
        // MS_REMOUNT changes the flags of the disk already mounted there, so the old file stays in
        // place.
        if (cause == "read-only disk")
            QCOMPARE(::mount(nullptr, QFile::encodeName(folder).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
        // Only the file loses its write bit; the folder stays writable.
        if (cause == "read-only file")
            QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup));

        SaveTo chooser;
        chooser.path = path;
        DocFixture f(false);
        ShotDocument::Options options;
        options.recordAndSave = false;
        options.chooser = &chooser;
        ShotDocument doc(*f.defaults, options);
        doc.load(picture(900, 600));
        EditorControls controls(doc, nullptr, 60'000);

        // True here doesn't mean the file was written: the failure arrives later as a toast, which
        // is polled for before the file is read.
        QVERIFY(controls.save()); // written on the work pool
        QTRY_COMPARE(controls.toast(), toast);
        QCOMPARE(bytesOf(path), cause == "missing folder" ? QByteArray("(missing)") : oldShot);
        // Nothing of the attempt is left beside it.
        if (cause != "missing folder")
            QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).filter(".tmp"), QStringList());
    }

    void dragOutOnAFullDiskTellsWhy()
    {
        if (!SmallDisk::available())
            QSKIP("No mount namespace here for a small disk.");
        const QString folder = ShotDocument::exportFolder();
        QVERIFY(SmallDisk::mount(folder));
        const auto unmount = qScopeGuard([&] { SmallDisk::unmount(folder); });
        const QString earlier = folder + "/Screenshot (edited).png";
        QFile old(earlier);
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write(oldShot) == oldShot.size());
        old.close();
        SmallDisk::fill(folder);

        DocFixture f(false);
        f.doc->load(picture(900, 600));
        EditorControls controls(*f.doc, nullptr, 60'000);
        // An empty url means the drag offers nothing.
        QCOMPARE(draggedUrl(controls), QString());
        QCOMPARE(controls.toast(), QStringLiteral("Couldn't save Screenshot (edited).png: the disk is full."));
        QCOMPARE(bytesOf(earlier), oldShot);

        // Room again: the drag-out works, and the export is whole.
        QVERIFY(QFile::remove(folder + "/filler"));
        // The same controls are used again, so a failed attempt must not block the next one.
        const QString url = draggedUrl(controls);
        QCOMPARE(url, QUrl::fromLocalFile(earlier).toString());
        // The old text is no image and would load with size 0x0, so matching sizes show it was
        // replaced.
        QCOMPARE(QImage(earlier).size(), f.doc->render().size());
    }
};

HALVANE_SMALL_DISK_TEST_MAIN(ShotSaveFailureTest, QGuiApplication)
#include "tst_shotsavefailure.moc"
