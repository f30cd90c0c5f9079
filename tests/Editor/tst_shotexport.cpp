// The editor's outputs from its buttons: a saved file's name and content always agree, and a
// large picture's copy, save or drag-out file is encoded while the editor goes on answering.
#include "Editor/EditorControls.h"
#include "EditorFixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QSignalSpy>
#include <QTimer>

namespace {

// Gives an empty array when the file can't be opened, so a missing file fails the comparison with
// a magic number instead of passing by accident.
QByteArray headOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.read(4) : QByteArray();
}

// JPEG is matched on three bytes because the fourth depends on which segment follows; headOf()
// reads four, so the test compares with startsWith().
const QByteArray pngMagic("\x89PNG", 4);
const QByteArray jpegMagic("\xff\xd8\xff", 3);

// A 4K screen's worth of detail, which a PNG takes seconds to pack.
QImage detailed4k()
{
    QImage image(3840, 2160, QImage::Format_RGB32);
    // The seed is fixed, so each run packs the same picture. Unsigned arithmetic wraps at 32 bits
    // by rule, and the top byte is taken because the low bits of such a generator repeat in short
    // cycles. This noise in the blue channel is what makes the PNG slow.
    quint32 seed = 7;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            line[x] = qRgb(x & 0xff, y & 0xff, int(seed >> 24));
        }
    }
    return image;
}

} // namespace

class ShotExportTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir{TestHome::path() + "/export-XXXXXX"};

private slots:
    // A typed extension that names a format decides the content, whatever its case and whatever
    // format was chosen. Any other ending counts as part of the name, and the chosen format's
    // extension is added: "notes.txt" becomes "notes.txt.png". The rows share one folder, so their
    // file names must differ.
    void savedNameAndContentAgree_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("jpegChosen");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("magic");
        QTest::newRow("a PNG's name with JPEG chosen") << "e4-4k.png" << true << "e4-4k.png" << pngMagic;
        QTest::newRow("a JPEG's name with PNG chosen") << "out-marks.jpg" << false << "out-marks.jpg" << jpegMagic;
        QTest::newRow("a JPEG's long name in capitals") << "Shot.JPEG" << false << "Shot.JPEG" << jpegMagic;
        QTest::newRow("no extension, JPEG chosen") << "plain" << true << "plain.jpg" << jpegMagic;
        QTest::newRow("another extension, PNG chosen") << "notes.txt" << false << "notes.txt.png" << pngMagic;
    }

    void savedNameAndContentAgree()
    {
        QFETCH(QString, typed);
        QFETCH(bool, jpegChosen);
        QFETCH(QString, file);
        QFETCH(QByteArray, magic);
        // The chooser and the fixture's defaults are lent to the document, so they are declared
        // before it and destroyed after it.
        SaveTo chooser;
        chooser.path = m_dir.filePath(typed);
        DocFixture f(false);
        ShotDocument::Options options;
        options.recordAndSave = false;
        options.chooser = &chooser;
        ShotDocument doc(*f.defaults, options);
        doc.load(picture(300, 200));
        const Shot::Format chosen = jpegChosen ? Shot::Format::jpeg : Shot::Format::png;
        doc.setFormat(chosen);
        EditorControls controls(doc, nullptr, 60'000);

        QVERIFY(controls.save());
        // save() returning true only means that the export has begun; the toast tells that the
        // file is there, so the file may be read only after this wait.
        QTRY_COMPARE(controls.toast(), QStringLiteral("Saved ") + file);
        QVERIFY(headOf(m_dir.filePath(file)).startsWith(magic));
        QCOMPARE(QImage(m_dir.filePath(file)).size(), doc.render().size());
        // When an extension was added, nothing may be left under the name as typed.
        QCOMPARE(QFile::exists(m_dir.filePath(typed)), typed == file);
        QCOMPARE(doc.format(), chosen); // the choice stays for the next save
    }

    // Copy, copy-and-close, save and the drag-out's file of a 4K picture: when the call returns nothing has landed
    // yet, the event loop turns before it does, and then the result is whole.
    void largeExportsLeaveTheEditorAnswering_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("copy") << "copy";
        QTest::newRow("copy and close") << "copy and close";
        QTest::newRow("save") << "save";
        QTest::newRow("drag out") << "drag out";
    }

    void largeExportsLeaveTheEditorAnswering()
    {
        QFETCH(QString, action);
        SaveTo chooser;
        chooser.path = m_dir.filePath(QStringLiteral("big %1.png").arg(action));
        DocFixture f(false);
        ShotDocument::Options options;
        options.recordAndSave = false;
        options.chooser = &chooser;
        ShotDocument doc(*f.defaults, options);
        doc.load(detailed4k());
        EditorControls controls(doc, nullptr, 60'000);
        // Both spies have to exist before the export starts, since a spy sees only the signals
        // sent after it was made.
        QSignalSpy closing(&controls, &EditorControls::copiedForClose);
        // Plain text goes on the clipboard first, so a PNG left by the previous row can't pass for
        // this row's result. The clipboard takes ownership of the data.
        auto* earlier = new QMimeData;
        earlier->setText(QStringLiteral("earlier"));
        QGuiApplication::clipboard()->setMimeData(earlier);
        const QString dragged = ShotDocument::exportFolder() + "/" + doc.exportName();
        // The export's name is the same on each run; an old file here could satisfy the size check
        // at the end.
        QFile::remove(dragged);
        QSignalSpy dragReady(&controls, &EditorControls::dragFileReady);
        const auto landed = [&] {
            if (action == "save")
                return QFile::exists(chooser.path);
            if (action == "drag out")
                return !dragReady.isEmpty();
            return QGuiApplication::clipboard()->mimeData()->hasFormat(QStringLiteral("image/png"));
        };

        std::optional<bool> landedAtTurn;
        // Queued before the export starts, so it runs at the first turn of the event loop and
        // notes whether the result was there already. The optional tells "not run yet" apart from
        // "ran and found nothing"; an export that held the loop until it was done would leave true
        // here.
        QTimer::singleShot(0, this, [&] { landedAtTurn = landed(); });
        QVERIFY(action == "copy"           ? controls.copy()
                    : action == "save"     ? controls.save()
                    : action == "drag out" ? controls.prepareDrag()
                                           : controls.copyForClose());
        QVERIFY(!landed());
        QTRY_VERIFY(landedAtTurn.has_value());
        QVERIFY(!*landedAtTurn);

        QTRY_VERIFY_WITH_TIMEOUT(landed(), 60000);
        if (action == "drag out") {
            // The drag carries the file, whole.
            QCOMPARE(dragReady.first().first().toString(), QUrl::fromLocalFile(dragged).toString());
            QCOMPARE(QImage(dragged).size(), doc.render().size());
            return;
        }
        // The file's existence alone ended the wait, so reading it at once relies on it appearing
        // under its name only when complete. Decoding the bytes to the full size then proves that
        // nothing is cut off.
        const QByteArray bytes = action == "save" ? [&] {
            QFile file(chooser.path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }()
                                                  : QGuiApplication::clipboard()->mimeData()->data(QStringLiteral("image/png"));
        QCOMPARE(QImage::fromData(bytes, "png").size(), doc.render().size());
        // Copy and close reports through its signal, exactly once; the other actions show a toast.
        if (action == "copy and close")
            QTRY_COMPARE(closing.count(), 1);
        else
            QTRY_VERIFY(!controls.toast().isEmpty());
    }
};

HALVANE_TEST_GUI_MAIN(ShotExportTest)
#include "tst_shotexport.moc"
