#include "Actions/FileOps.h"
#include "Actions/VideoOps.h"
#include "ActionsFixture.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFuture>
#include <QGuiApplication>
#include <QtConcurrent>

#include <array>
#include <cstring>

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

// PNGs of every colour type and bit depth a file may hold, most of which Qt can't write: the
// left half one colour, the right half another (see of()).
namespace Png {

enum class Kind { palette,
                  grey,
                  greyAlpha,
                  rgb,
                  rgba };

int colourType(Kind kind)
{
    switch (kind) {
    case Kind::palette: return 3;
    case Kind::grey: return 0;
    case Kind::greyAlpha: return 4;
    case Kind::rgb: return 2;
    case Kind::rgba: return 6;
    }
    return 0;
}

// The two halves as shown: reddish and bluish, dark and light grey; with alpha the right half
// is clear.
QColor shown(Kind kind, bool right)
{
    if (kind == Kind::grey || kind == Kind::greyAlpha)
        return right ? QColor(255, 255, 255) : QColor(0, 0, 0);
    return right ? QColor(20, 60, 220) : QColor(200, 30, 40);
}

quint32 crc(const QByteArray& bytes)
{
    static const auto table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    quint32 c = 0xffffffffu;
    for (const char b : bytes)
        c = table[(c ^ quint8(b)) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

void put32(QByteArray& out, quint32 v)
{
    for (int shift : {24, 16, 8, 0})
        out += char((v >> shift) & 0xff);
}

void chunk(QByteArray& out, const char* type, const QByteArray& data)
{
    put32(out, quint32(data.size()));
    const QByteArray body = QByteArray(type, 4) + data;
    out += body;
    put32(out, crc(body));
}

// The samples of one pixel at the file's depth.
QList<int> samples(Kind kind, int depth, bool right)
{
    const int top = (1 << depth) - 1;
    const QColor c = shown(kind, right);
    const auto scaled = [top](int v8) { return v8 * top / 255; };
    switch (kind) {
    case Kind::palette: return {right ? 1 : 0};
    case Kind::grey: return {scaled(c.red())};
    case Kind::greyAlpha: return {scaled(c.red()), right ? 0 : top};
    case Kind::rgb: return {scaled(c.red()), scaled(c.green()), scaled(c.blue())};
    case Kind::rgba: return {scaled(c.red()), scaled(c.green()), scaled(c.blue()), right ? 0 : top};
    }
    return {};
}

// One filtered row (filter "none") of the pixels at x = x0, x0 + step, … below width.
QByteArray row(Kind kind, int depth, int width, int x0, int step)
{
    QByteArray out(1, '\0');
    quint32 bits = 0;
    int held = 0;
    for (int x = x0; x < width; x += step) {
        for (int v : samples(kind, depth, x >= width / 2)) {
            if (depth == 16) {
                out += char(v >> 8);
                out += char(v & 0xff);
                continue;
            }
            bits = (bits << depth) | quint32(v);
            held += depth;
            if (held == 8) {
                out += char(bits);
                bits = 0;
                held = 0;
            }
        }
    }
    if (held > 0)
        out += char(bits << (8 - held));
    return out;
}

QByteArray encode(Kind kind, int depth, bool interlaced, QSize size)
{
    QByteArray header;
    put32(header, quint32(size.width()));
    put32(header, quint32(size.height()));
    header += char(depth);
    header += char(colourType(kind));
    header += QByteArray(2, '\0');
    header += char(interlaced ? 1 : 0);
    QByteArray raw;
    // Adam7's passes: start and step across, start and step down.
    const QList<std::array<int, 4>> passes = interlaced
        ? QList<std::array<int, 4>>{{0, 8, 0, 8}, {4, 8, 0, 8}, {0, 4, 4, 8}, {2, 4, 0, 4}, {0, 2, 2, 4}, {1, 2, 0, 2}, {0, 1, 1, 2}}
        : QList<std::array<int, 4>>{{0, 1, 0, 1}};
    for (const auto& [x0, dx, y0, dy] : passes) {
        if (x0 >= size.width())
            continue;
        for (int y = y0; y < size.height(); y += dy)
            raw += row(kind, depth, size.width(), x0, dx);
    }
    QByteArray out("\x89PNG\r\n\x1a\n", 8);
    chunk(out, "IHDR", header);
    if (kind == Kind::palette) {
        QByteArray palette;
        for (bool right : {false, true}) {
            const QColor c = shown(kind, right);
            palette += char(c.red());
            palette += char(c.green());
            palette += char(c.blue());
        }
        chunk(out, "PLTE", palette);
    }
    chunk(out, "IDAT", qCompress(raw).mid(4)); // past Qt's length prefix: a zlib stream
    chunk(out, "IEND", {});
    return out;
}

} // namespace Png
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

    // Every kind of PNG and JPEG the editor opens gives the same picture as a thumbnail, in a
    // form the views draw: judged by the colour of each half.
    void everyKindOfPicture_data()
    {
        using Png::Kind;
        QTest::addColumn<QString>("file");
        QTest::addColumn<QColor>("left");
        QTest::addColumn<QColor>("right");
        const QSize size(640, 400);
        struct Case {
            const char* name;
            Kind kind;
            int depth;
            bool interlaced;
        };
        const Case cases[] = {
            {"1-bit palette", Kind::palette, 1, false},
            {"2-bit palette", Kind::palette, 2, false},
            {"4-bit palette", Kind::palette, 4, false},
            {"8-bit palette", Kind::palette, 8, false},
            {"1-bit grey", Kind::grey, 1, false},
            {"8-bit grey", Kind::grey, 8, false},
            {"16-bit grey", Kind::grey, 16, false},
            {"grey and alpha", Kind::greyAlpha, 8, false},
            {"16-bit grey and alpha", Kind::greyAlpha, 16, false},
            {"RGB", Kind::rgb, 8, false},
            {"16-bit RGB", Kind::rgb, 16, false},
            {"RGBA", Kind::rgba, 8, false},
            {"16-bit RGBA", Kind::rgba, 16, false},
            {"interlaced RGB", Kind::rgb, 8, true},
            {"interlaced 1-bit palette", Kind::palette, 1, true},
            {"interlaced 16-bit RGBA", Kind::rgba, 16, true},
        };
        for (const Case& c : cases) {
            const QString path = dir + QStringLiteral("/kind %1.png").arg(QString::fromLatin1(c.name));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(Png::encode(c.kind, c.depth, c.interlaced, size));
            file.close();
            QColor right = Png::shown(c.kind, true);
            if (c.kind == Kind::greyAlpha || c.kind == Kind::rgba)
                right = Qt::transparent;
            QTest::newRow(c.name) << path << Png::shown(c.kind, false) << right;
        }
        QImage grey(size, QImage::Format_Grayscale8);
        grey.fill(40);
        for (int y = 0; y < size.height(); ++y)
            std::memset(grey.scanLine(y) + size.width() / 2, 210, size_t(size.width() / 2));
        const QString greyJpeg = dir + QStringLiteral("/kind grey.jpg");
        QVERIFY(grey.save(greyJpeg, "JPEG", 95));
        QTest::newRow("grey JPEG") << greyJpeg << QColor(40, 40, 40) << QColor(210, 210, 210);
    }

    void everyKindOfPicture()
    {
        QFETCH(QString, file);
        QFETCH(QColor, left);
        QFETCH(QColor, right);
        const QImage thumb = FileOps::thumbnail(file, 80);
        QCOMPARE(thumb.size(), QSize(160, 100));
        const auto near = [](QColor a, QColor b) {
            if (a.alpha() < 8 && b.alpha() < 8)
                return true;
            return std::abs(a.red() - b.red()) <= 8 && std::abs(a.green() - b.green()) <= 8
                && std::abs(a.blue() - b.blue()) <= 8 && std::abs(a.alpha() - b.alpha()) <= 8;
        };
        const QColor seenLeft = thumb.pixelColor(40, 50), seenRight = thumb.pixelColor(120, 50);
        QVERIFY2(near(seenLeft, left), qPrintable(seenLeft.name(QColor::HexArgb) + " for " + left.name(QColor::HexArgb)));
        QVERIFY2(near(seenRight, right), qPrintable(seenRight.name(QColor::HexArgb) + " for " + right.name(QColor::HexArgb)));
        // Eight bits a channel: what a texture takes as it is.
        QVERIFY2(thumb.format() == QImage::Format_RGB32 || thumb.format() == QImage::Format_ARGB32_Premultiplied,
                 qPrintable(QString::number(int(thumb.format()))));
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
