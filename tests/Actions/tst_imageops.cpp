/*
 * Checks the still-image half of FileOps by writing pictures, running an operation and reading the
 * result back. Loading, writing, resizing and the transparency test are tried on their own, then
 * compress and removeBackground, which take a source path and return the path of a new file beside
 * it. Failures are checked as closely as results: the exact sentence shown to the user, and that
 * no output is left or an earlier file is unharmed. The tests share one folder and keep apart by
 * using different file names.
 */
#include "Actions/FileOps.h"
#include "ActionsFixture.h"
#include "SmallDisk.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QScopeGuard>

using FileOps::ImageFormat;

// The folder in dir is set once and shared, so a new test needs file names of its own: an output
// left by an earlier one would give the next a numbered name.
class TestImageOps : public QObject {
    Q_OBJECT

    QString dir;

private slots:
    void initTestCase()
    {
        ActionsFixture::moveTemporaryFolder();
        dir = ActionsFixture::work(QStringLiteral("images"));
    }

    void orientationIsApplied()
    {
        // A landscape picture stored with "turn 90° clockwise" reads back as portrait.
        const QString path = dir + "/turned.jpg";
        QImageWriter writer(path, "jpeg");
        // The rotation is stored as a tag beside the pixels, which remain 40 by 20 in the file.
        // Only a reader that applies the tag gets 20 by 40.
        writer.setTransformation(QImageIOHandler::TransformationRotate90);
        QVERIFY(writer.write(ActionsFixture::picture(40, 20)));
        const auto image = FileOps::loadImage(path);
        QVERIFY(image.has_value());
        QCOMPARE(image->size(), QSize(20, 40));
    }

    // A file that isn't a picture and a file that isn't there give the same sentence, with the
    // file's name but not its folder.
    void unreadable()
    {
        const auto image = FileOps::loadImage(ActionsFixture::junk(dir + "/broken.png"));
        QVERIFY(!image);
        QCOMPARE(image.error().message, QStringLiteral("Can't read broken.png."));
        QCOMPARE(FileOps::loadImage(dir + "/missing.jpg").error().message, QStringLiteral("Can't read missing.jpg."));
    }

    // keepsAlpha is false for JPEG alone, which has no alpha channel. Transparent pixels must come
    // out white there, not black.
    void writeEachFormat_data()
    {
        QTest::addColumn<ImageFormat>("format");
        QTest::addColumn<bool>("keepsAlpha");
        QTest::newRow("JPG") << ImageFormat::Jpeg << false;
        QTest::newRow("PNG") << ImageFormat::Png << true;
        QTest::newRow("TIFF") << ImageFormat::Tiff << true;
        QTest::newRow("HEIC") << ImageFormat::Heic << true;
    }

    void writeEachFormat()
    {
        QFETCH(ImageFormat, format);
        QFETCH(bool, keepsAlpha);
        QImage image(64, 48, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        // One opaque pixel in an otherwise transparent picture, far from the one sampled below.
        image.setPixel(10, 10, qRgba(255, 0, 0, 255));
        image.setText("Description", "GPS 48.85,2.35"); // what a reader kept from a source
        const QString path = dir + "/written." + FileOps::extension(format);
        QVERIFY(FileOps::write(image, path, format, 0.8).has_value());
        const auto back = FileOps::loadImage(path);
        QVERIFY2(back.has_value(), qPrintable(path));
        QCOMPARE(back->size(), QSize(64, 48));
        // text() joins all the text entries a reader found, so this covers any key, not just
        // Description.
        QVERIFY2(!back->text().contains("GPS"), qPrintable(back->text()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The raw bytes are searched too, since text can be in the file without the reader
        // reporting it.
        QVERIFY(!file.readAll().contains("GPS 48.85"));
        // This pixel was transparent in the source and is 30 pixels away from the red one in both
        // directions.
        const QRgb corner = back->pixel(40, 40);
        // Alpha must come back as exactly 0. The white of a JPEG is only checked to be above 240,
        // because its compression is lossy.
        if (keepsAlpha)
            QCOMPARE(qAlpha(corner), 0);
        else
            QVERIFY(qRed(corner) > 240 && qGreen(corner) > 240 && qBlue(corner) > 240); // flattened onto white
    }

    // On a full disk every format's write fails with the reason, and the file that was there
    // stays byte for byte: the bytes are made in memory first and replace it only when all landed.
    void aFullDiskKeepsTheFileThatWasThere_data() { writeEachFormat_data(); }
    // Takes its rows from writeEachFormat and reads just the format. The keepsAlpha column is not
    // needed here.
    void aFullDiskKeepsTheFileThatWasThere()
    {
        QFETCH(ImageFormat, format);
        if (!SmallDisk::available())
            QSKIP("No mount namespace here for a small disk.");
        const QString disk = dir + "/disk";
        QVERIFY(SmallDisk::mount(disk));
        // A failed check returns early, so the guard is what unmounts the disk on every way out of
        // the function.
        const auto unmount = qScopeGuard([&] { SmallDisk::unmount(disk); });
        const QString path = disk + "/written." + FileOps::extension(format);
        const QByteArray old = QByteArray("an earlier picture, kept whole\n").repeated(100);
        QFile earlier(path);
        QVERIFY(earlier.open(QIODevice::WriteOnly) && earlier.write(old) == old.size());
        // Closed before the disk is filled, so that the earlier file's bytes have their space on
        // it.
        earlier.close();
        // Has to come after the earlier file is written, and leaves a file called filler, which
        // the listing below expects.
        SmallDisk::fill(disk);

        const auto written = FileOps::write(ActionsFixture::picture(64, 48), path, format, 0.8);
        QVERIFY(!written);
        // The sentence names the file that was asked for, not a temporary one.
        QCOMPARE(written.error().message, "Couldn't write " + QFileInfo(path).fileName() + ": the disk is full.");
        QFile kept(path);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), old);
        // Hidden files are listed too, so a temporary file left by the failed write would show up
        // here.
        QCOMPARE(QDir(disk).entryList(QDir::Files | QDir::Hidden), QStringList({"filler", QFileInfo(path).fileName()}));
    }

    // The extension decides, in any case: .JPEG is JPEG, .heif goes with HEIC and .tif with TIFF.
    // An extension without a format of its own here, such as .webp, or none at all, falls back to
    // PNG.
    void sourceFormat_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<ImageFormat>("format");
        QTest::newRow("jpeg") << "a.JPEG" << ImageFormat::Jpeg;
        QTest::newRow("heif") << "a.heif" << ImageFormat::Heic;
        QTest::newRow("tif") << "a.tif" << ImageFormat::Tiff;
        QTest::newRow("webp") << "a.webp" << ImageFormat::Png;
        QTest::newRow("none") << "a" << ImageFormat::Png;
    }

    // The names stand for no files, so the answer has to come from the text alone.
    void sourceFormat()
    {
        QFETCH(QString, name);
        QFETCH(ImageFormat, format);
        QCOMPARE(FileOps::sourceFormat(name), format);
    }

    // Three optional limits: the longest side, a scale and a width. The source is 3000 by 2000,
    // and the other side follows in proportion.
    void resizing_data()
    {
        QTest::addColumn<std::optional<int>>("maxSide");
        QTest::addColumn<std::optional<double>>("scale");
        QTest::addColumn<std::optional<int>>("maxWidth");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("half") << std::optional<int>() << std::optional<double>(0.5) << std::optional<int>() << QSize(1500, 1000);
        // 1920 of 3000 is 0.64, and 0.64 of 2000 is 1280.
        QTest::newRow("width") << std::optional<int>() << std::optional<double>() << std::optional<int>(1920) << QSize(1920, 1280);
        // 2000 of 3000 leaves 1333.33 for the height, which becomes 1333.
        QTest::newRow("longest side") << std::optional<int>(2000) << std::optional<double>() << std::optional<int>() << QSize(2000, 1333);
        // Both limits ask for more than the source has, so it keeps its size.
        QTest::newRow("never enlarged") << std::optional<int>(4000) << std::optional<double>(2.0) << std::optional<int>() << QSize(3000, 2000);
        // Scaling would give 2997 by 1998. So small a change isn't worth resampling the picture
        // for, and it stays as it is.
        QTest::newRow("0.999 keeps") << std::optional<int>() << std::optional<double>(0.999) << std::optional<int>() << QSize(3000, 2000);
    }

    void resizing()
    {
        QFETCH(std::optional<int>, maxSide);
        QFETCH(std::optional<double>, scale);
        QFETCH(std::optional<int>, maxWidth);
        QFETCH(QSize, expected);
        QImage image(3000, 2000, QImage::Format_RGB32);
        image.fill(Qt::gray);
        QCOMPARE(FileOps::resized(image, maxSide, scale, maxWidth).size(), expected);
    }

    // What counts is the pixels, not the format: an image with an alpha channel that is opaque
    // throughout isn't transparent.
    void transparency()
    {
        QImage opaqueWithAlpha(50, 50, QImage::Format_ARGB32);
        opaqueWithAlpha.fill(Qt::red);
        QVERIFY(!FileOps::isTransparent(opaqueWithAlpha));
        QImage holed = opaqueWithAlpha;
        // Clears a square of 20 by 20, which is 400 of the 2500 pixels.
        for (int y = 10; y < 30; ++y)
            for (int x = 10; x < 30; ++x)
                holed.setPixel(x, y, qRgba(0, 0, 0, 0));
        QVERIFY(FileOps::isTransparent(holed));
        QVERIFY(!FileOps::isTransparent(ActionsFixture::picture(20, 20)));
    }

    void compress()
    {
        const QString src = ActionsFixture::image(dir + "/big.png", 800, 600);
        // The limit of 400 halves the 800 by 600 source to 400 by 300. An opaque picture becomes a
        // JPEG.
        const auto out = FileOps::compress(src, 0.7, 400);
        QVERIFY(out.has_value());
        QCOMPARE(QFileInfo(*out).fileName(), QStringLiteral("big (compressed).jpg"));
        QCOMPARE(QImageReader(*out).size(), QSize(400, 300));

        const QString transparent = dir + "/cutout.png";
        QImage withHole = ActionsFixture::picture(300, 200, true);
        QPainter p(&withHole);
        // Clear mode sets the alpha to 0 whatever is painted. In the default mode, painting with a
        // transparent colour would change nothing.
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.fillRect(0, 0, 150, 200, Qt::transparent);
        // The painter has to let go of the image before it is saved.
        p.end();
        withHole.save(transparent);
        const auto png = FileOps::compress(transparent, 0.7, 30);
        QVERIFY2(png.has_value(), png ? "" : qPrintable(png.error().message));
        // A picture with a hole stays PNG, because a JPEG would lose the transparency.
        QVERIFY(png->endsWith(".png"));
    }

    void compressCannotShrink()
    {
        // A tiny, low-quality JPEG can't get smaller at high quality: nothing is left behind.
        const QString src = ActionsFixture::image(dir + "/tiny.jpg", 16, 16, false, 10);
        // Without a size limit only the quality could make the file smaller, and 0.95 is far above
        // what the source was saved with.
        const auto out = FileOps::compress(src, 0.95, std::nullopt);
        QVERIFY(!out);
        QCOMPARE(out.error().message, QStringLiteral("tiny.jpg is already as small as this gets."));
        // The failed attempt must not leave its larger result under the output name.
        QVERIFY(!QFileInfo::exists(dir + "/tiny (compressed).jpg"));
    }

    void heicReadsBack()
    {
        const QString path = dir + "/photo.heic";
        QVERIFY(FileOps::write(ActionsFixture::picture(120, 80), path, ImageFormat::Heic, 0.8).has_value());
        const auto image = FileOps::loadImage(path);
        QVERIFY(image.has_value());
        QCOMPARE(image->size(), QSize(120, 80));
    }

    void removeBackground()
    {
        QImage image(200, 160, QImage::Format_RGB32);
        image.fill(QColor(235, 235, 235));
        QPainter p(&image);
        p.setBrush(QColor(200, 30, 30));
        p.setPen(Qt::NoPen);
        // A red disc from 55 to 145 across and from 35 to 125 down, so it touches no edge and the
        // grey surrounds it.
        p.drawEllipse(QPoint(100, 80), 45, 45);
        p.end();
        const QString src = dir + "/subject.png";
        image.save(src);
        const auto out = FileOps::removeBackground(src);
        QVERIFY2(out.has_value(), out ? "" : qPrintable(out.error().message));
        QCOMPARE(QFileInfo(*out).fileName(), QStringLiteral("subject (no background).png"));
        const QImage cut(*out);
        // The subject is cut out in place: the picture isn't cropped to it.
        QCOMPARE(cut.size(), image.size());
        // The centre of the disc stays fully opaque, while the corner at (5, 5) becomes fully
        // transparent.
        QCOMPARE(qAlpha(cut.pixel(100, 80)), 255);
        QCOMPARE(qAlpha(cut.pixel(5, 5)), 0);
    }

    // A picture of one colour has nothing to separate. That is an error with its own sentence, not
    // an empty picture, and no file is written.
    void removeBackgroundWithoutSubject()
    {
        QImage flat(120, 90, QImage::Format_RGB32);
        flat.fill(QColor(90, 120, 200));
        const QString src = dir + "/flat.png";
        flat.save(src);
        const auto out = FileOps::removeBackground(src);
        QVERIFY(!out);
        QCOMPARE(out.error().message, QStringLiteral("No subject found in flat.png."));
        QVERIFY(!QFileInfo::exists(dir + "/flat (no background).png"));
    }
};

HALVANE_SMALL_DISK_TEST_MAIN(TestImageOps, QGuiApplication)
#include "tst_imageops.moc"
