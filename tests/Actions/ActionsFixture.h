#pragma once

// Small generated inputs for the file-action tests, in a work folder of the test's own HOME.
// The temporary folder is moved inside HOME first, so that HOME itself isn't "under the
// temporary folder" (where results would be diverted to Downloads).

#include "TestHome.h"

#include <QDir>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>

namespace ActionsFixture {

inline void moveTemporaryFolder()
{
    const QString tmp = TestHome::path() + QStringLiteral("/tmp");
    QDir().mkpath(tmp);
    qputenv("TMPDIR", QFile::encodeName(tmp));
}

inline QString work(const QString& sub = QStringLiteral("work"))
{
    const QString dir = TestHome::path() + QLatin1Char('/') + sub;
    QDir().mkpath(dir);
    return dir;
}

inline QString fresh(const QString& name)
{
    const QString dir = work(name);
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    return dir;
}

inline QImage picture(int w, int h, bool withAlpha = false)
{
    QImage image(w, h, withAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    image.fill(withAlpha ? Qt::transparent : Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Noise-free but detailed enough that JPEG has something to chew on.
    for (int y = 0; y < h; y += 8)
        for (int x = 0; x < w; x += 8)
            p.fillRect(x, y, 8, 8, QColor::fromHsv((x * 3 + y) % 360, 180, 100 + (x * y) % 155));
    p.end();
    return image;
}

// Black text on white, large enough for text recognition.
inline QImage textImage(const QString& text, int w = 1200, int h = 300, int pixelSize = 64)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(50, h / 2 + pixelSize / 3, text);
    p.end();
    return image;
}

inline QString image(const QString& path, int w, int h, bool withAlpha = false, int quality = 90)
{
    picture(w, h, withAlpha).save(path, nullptr, quality);
    return path;
}

inline QString pdf(const QString& path, int pages, bool withText = true)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A5));
    writer.setResolution(72);
    QPainter p(&writer);
    for (int i = 0; i < pages; ++i) {
        if (i > 0)
            writer.newPage();
        if (withText) {
            QFont font = p.font();
            font.setPointSize(28);
            p.setFont(font);
            p.drawText(40, 120, QStringLiteral("Page %1 text").arg(i + 1));
        } else {
            p.drawImage(QRect(20, 20, 300, 200), picture(600, 400));
        }
    }
    p.end();
    return path;
}

// Runs the ffmpeg command-line tool to make a test clip; true when it worked.
inline bool ffmpeg(const QStringList& args)
{
    QProcess process;
    process.start(QStringLiteral("ffmpeg"), QStringList{"-hide_banner", "-loglevel", "error", "-y"} + args);
    return process.waitForFinished(60000) && process.exitCode() == 0;
}

inline QString video(const QString& path, double seconds = 2, bool sound = true, const QString& size = "320x240")
{
    QStringList args{"-f", "lavfi", "-i", QStringLiteral("testsrc2=size=%1:rate=25:duration=%2").arg(size).arg(seconds)};
    if (sound)
        args << "-f"
             << "lavfi"
             << "-i" << QStringLiteral("sine=frequency=440:duration=%1").arg(seconds) << "-c:a"
             << "aac";
    args << "-c:v"
         << "libx264"
         << "-preset"
         << "ultrafast"
         << "-g"
         << "25"
         << "-pix_fmt"
         << "yuv420p" << path;
    return ffmpeg(args) ? path : QString();
}

// An H.264 video of the given picture filter and length, encoded near losslessly with the given
// x264 options; with sound, an AAC tone of the same length.
inline QString encodedRamp(const QString& path, const QString& picture, const QString& seconds, const QString& x264,
                           bool sound)
{
    QStringList args{"-f", "lavfi", "-i", picture};
    if (sound)
        args << "-f"
             << "lavfi"
             << "-i" << QStringLiteral("sine=frequency=440:duration=%1").arg(seconds) << "-c:a"
             << "aac";
    args << "-c:v"
         << "libx264"
         << "-crf"
         << "8"
         << "-x264-params" << x264 << path;
    return ffmpeg(args) ? path : QString();
}

// A video whose frame N has its own brightness (a step of about 7 per frame, with a little
// noise so that it doesn't compress to nothing), so a frame read back says which one it was:
// 30 frames at 25 fps (1.2 s), 64×36, H.264 with a key frame every 5 frames; with sound, an AAC
// tone of the same length.
inline QString ramp(const QString& path, bool sound = false)
{
    return encodedRamp(path,
                       "color=c=black:size=64x36:rate=25:duration=1.2,format=yuv420p,"
                       "geq=lum='24+6*N':cb=128:cr=128,noise=alls=12:allf=t",
                       "1.2", "keyint=5:scenecut=0", sound);
}

// A longer ramp, its key frames as far apart as in a screen recording: 60 frames at 20 fps
// (3 s), 64×36, H.264 with B-frames and one key frame only, at the start; frame N is flat at
// 16 + 3N, so a range cut anywhere starts between key frames and ends among frames decoded out
// of order. With sound, an AAC tone of the same length.
inline QString longRamp(const QString& path, bool sound = false)
{
    return encodedRamp(path, "color=c=black:size=64x36:rate=20:duration=3,format=yuv420p,geq=lum='16+3*N':cb=128:cr=128",
                       "3", "keyint=1000:scenecut=0:bframes=3:b-pyramid=normal", sound);
}

inline QString tone(const QString& path, double seconds = 2, int rate = 44100)
{
    return ffmpeg({"-f", "lavfi", "-i", QStringLiteral("sine=frequency=440:duration=%1:sample_rate=%2").arg(seconds).arg(rate),
                   "-ac", "2", path})
        ? path
        : QString();
}

inline QString junk(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("this is not what the name says");
    return path;
}

} // namespace ActionsFixture
