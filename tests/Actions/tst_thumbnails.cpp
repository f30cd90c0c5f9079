#include "Actions/FileOps.h"
#include "Actions/VideoOps.h"
#include "ActionsFixture.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFuture>
#include <QGuiApplication>
#include <QtConcurrent>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A JPEG whose EXIF orientation says "turn 90° clockwise to show": stored 200 × 100, shown
// 100 × 200, red on the stored left.
QString sidewaysJpeg(const QString& path)
{
    QImage stored(200, 100, QImage::Format_RGB32);
    stored.fill(Qt::blue);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            stored.setPixel(x, y, qRgb(255, 0, 0));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    stored.save(&buffer, "JPEG", 95);
    // APP1 "Exif": a big-endian TIFF header and one IFD entry, Orientation (0x0112) = 6.
    const QByteArray tiff = QByteArray("MM\x00\x2a\x00\x00\x00\x08", 8) + QByteArray("\x00\x01", 2)
        + QByteArray("\x01\x12\x00\x03\x00\x00\x00\x01\x00\x06\x00\x00", 12) + QByteArray(4, '\0');
    const QByteArray body = QByteArray("Exif\x00\x00", 6) + tiff;
    const int length = body.size() + 2;
    QByteArray app1("\xff\xe1", 2);
    app1 += char(length >> 8);
    app1 += char(length & 0xff);
    app1 += body;
    jpeg.insert(2, app1);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(jpeg);
    return path;
}

} // namespace

class TestThumbnails : public QObject {
    Q_OBJECT

    QString dir;

private slots:
    void initTestCase()
    {
        ActionsFixture::moveTemporaryFolder();
        dir = ActionsFixture::work(QStringLiteral("thumbs"));
    }

    void pictureComesUpright()
    {
        const QImage thumb = FileOps::thumbnail(sidewaysJpeg(dir + "/sideways.jpg"), 80);
        QCOMPARE(thumb.size(), QSize(80, 160));
        // The stored left (red) is shown on top.
        QCOMPARE(QColor(thumb.pixel(40, 10)).red() > 200, true);
        QCOMPARE(QColor(thumb.pixel(40, 150)).blue() > 200, true);
    }

    void largePictureFitsTwiceTheSize()
    {
        const QImage thumb = FileOps::thumbnail(ActionsFixture::image(dir + "/big.jpg", 3000, 2000), 80);
        QCOMPARE(thumb.size(), QSize(160, 106));
    }

    void pdfShowsItsFirstPage()
    {
        const QImage thumb = FileOps::thumbnail(ActionsFixture::pdf(dir + "/doc.pdf", 3), 80);
        QVERIFY(!thumb.isNull());
        QCOMPARE(std::max(thumb.width(), thumb.height()), 160);
        QVERIFY(thumb.width() < thumb.height()); // A5 upright
    }

    // A PDF that doesn't open goes to the image reader: a picture under that name still shows,
    // anything else has none (the view keeps its icon).
    void brokenPdfFallsBackToTheImageReader()
    {
        QFile::remove(dir + "/picture.pdf");
        QVERIFY(ActionsFixture::picture(300, 200).save(dir + "/picture.pdf", "PNG"));
        QCOMPARE(FileOps::thumbnail(dir + "/picture.pdf", 80).size(), QSize(160, 106));
        QVERIFY(FileOps::thumbnail(ActionsFixture::junk(dir + "/junk.pdf"), 80).isNull());
        QVERIFY(FileOps::thumbnail(dir + "/gone.png", 80).isNull());
    }

    void videoGivesAFrameAndAudioNothing()
    {
        const QString clip = ActionsFixture::video(dir + "/clip.mp4", 1, true, "640x360");
        const QString song = ActionsFixture::tone(dir + "/song.m4a", 1);
        if (clip.isEmpty() || song.isEmpty())
            HALVANE_CANT_RUN("ffmpeg can't make clips here");
        const QImage frame = FileOps::thumbnail(clip, 80);
        QCOMPARE(frame.size(), QSize(160, 90));
        QVERIFY(FileOps::thumbnail(song, 80).isNull());
    }

    // A file that never delivers (a pipe with a silent writer) gives nothing, and the thread is
    // free again at the deadline rather than blocked in a read.
    void stalledVideoFreesItsThread()
    {
        const QString fifo = dir + "/stalled.mp4";
        QFile::remove(fifo);
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
        const int writer = ::open(QFile::encodeName(fifo).constData(), O_RDWR);
        QVERIFY(writer >= 0);
        QElapsedTimer clock;
        clock.start();
        QFuture<QImage> made = QtConcurrent::run([fifo] { return VideoOps::thumbnail(fifo, 80); });
        QTRY_VERIFY_WITH_TIMEOUT(made.isFinished(), 10000);
        const qint64 took = clock.elapsed();
        ::close(writer);
        QVERIFY(made.result().isNull());
        QVERIFY2(took >= 2900, qPrintable(QString::number(took)));
    }
};

HALVANE_TEST_GUI_MAIN(TestThumbnails)
#include "tst_thumbnails.moc"
