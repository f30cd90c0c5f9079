/*
 * Checks how a drag's mime data becomes a one-line summary, preview URLs and the files handed to a
 * receiver. Files pass through as their own URLs, while a bare image is first written below the
 * root folder that Paths gives and then delivered as a file. Delivery goes through a callback,
 * which each receiving case captures into locals and then checks.
 */
#include "Notch/DragPayload.h"
#include "Support/Paths.h"
#include "TestHome.h"

#include <QImage>
#include <QMimeData>

namespace {

// Nothing here creates these files, so the cases rest on the names alone.
QList<QUrl> files(const QStringList& names)
{
    QList<QUrl> out;
    for (const QString& n : names)
        out << QUrl::fromLocalFile(QStringLiteral("/home/me/") + n);
    return out;
}

} // namespace

class TestDragPayload : public QObject {
    Q_OBJECT

private slots:
    void summary_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("expected");
        // Known kinds are counted apart, and the plural depends on each count: d.png and e.png
        // give "2 images", the single b.mov gives "1 video".
        QTest::newRow("mixed") << QStringList{"a.mp3", "b.mov", "c.pdf", "d.png", "e.png"}
                               << "1 audio file + 1 video + 1 PDF + 2 images";
        QTest::newRow("one text file") << QStringList{"notes.txt"} << "1 file";
        QTest::newRow("two other files") << QStringList{"x.txt", "y.zip"} << "2 files";
        // Other files count only when no known kind is present, so y.zip drops out beside z.png.
        QTest::newRow("others unmentioned") << QStringList{"y.zip", "z.png"} << "1 image";
        QTest::newRow("capital PDF") << QStringList{"REPORT.PDF", "b.PDF"} << "2 PDFs";
        QTest::newRow("no extension") << QStringList{"Makefile"} << "1 file";
    }

    void summary()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, expected);
        QCOMPARE(DragPayload::summary(files(names)), expected);
    }

    void twoFilesArriveAsThemselves()
    {
        QMimeData drag;
        // The web address must be missing from both the preview and the delivery, which take local
        // files only.
        drag.setUrls(files({"a.txt", "b.png"}) + QList<QUrl>{QUrl(QStringLiteral("https://example.com/x.png"))});
        QCOMPARE(DragPayload::previewURLs(&drag), files({"a.txt", "b.png"}));
        QVERIFY(!DragPayload::holdsImage(&drag));
        QList<QUrl> got;
        DragPayload::receiveFiles(&drag, [&](QList<QUrl> urls) { got = urls; });
        QCOMPARE(got, files({"a.txt", "b.png"}));
        QVERIFY(!QDir(Paths::root() + QStringLiteral("/drops")).exists()); // no folder for plain files
    }

    void singleImageFile()
    {
        QMimeData drag;
        drag.setUrls(files({"photo.JPG"}));
        QVERIFY(DragPayload::holdsImage(&drag));
    }

    void rawImageGoesToDropsFolder()
    {
        QMimeData drag;
        QImage image(4, 3, QImage::Format_ARGB32);
        image.fill(Qt::red);
        drag.setImageData(image);
        QVERIFY(DragPayload::holdsImage(&drag));
        QCOMPARE(
            DragPayload::previewURLs(&drag), QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/tmp/dragged.png"))});
        // A fixed time makes the folder name predictable: 9:07:02 and 45 ms become 090702-045,
        // with the milliseconds padded to three digits.
        const QDateTime when(QDate(2024, 3, 5), QTime(9, 7, 2, 45));
        QList<QUrl> got;
        DragPayload::receiveFiles(
            &drag, [&](QList<QUrl> urls) { got = urls; }, when);
        QCOMPARE(got.size(), 1);
        QCOMPARE(
            got.first().toLocalFile(), Paths::root() + QStringLiteral("/drops/20240305-090702-045/Dropped image.png"));
        // Reading the image back shows that a decodable file was written, not just a path made up.
        QCOMPARE(QImage(got.first().toLocalFile()).size(), QSize(4, 3));
    }

    void textSelectionDeliversNothing()
    {
        QMimeData drag;
        drag.setText(QStringLiteral("some words"));
        QVERIFY(DragPayload::previewURLs(&drag).isEmpty());
        QVERIFY(!DragPayload::holdsImage(&drag));
        // Without this flag the case would also pass if the receiver were not called at all, since
        // the check inside the lambda would not run.
        bool called = false;
        DragPayload::receiveFiles(&drag, [&](QList<QUrl> urls) {
            called = true;
            QVERIFY(urls.isEmpty());
        });
        QVERIFY(called);
    }
};

HALVANE_TEST_GUI_MAIN(TestDragPayload)
#include "tst_dragpayload.moc"
