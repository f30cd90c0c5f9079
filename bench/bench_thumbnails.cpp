// bench_thumbnails: FileOps::thumbnail at size 80 for each kind of file, and a strip of 50 large
// JPEGs asked of the views' thumbnail provider while the main loop measures its longest stall.
// Goals: a JPEG under 50 ms (scaled decode, never the full image); no stall over 16 ms.
#include "Actions/FileOps.h"
#include "Views/Actions/ThumbnailProvider.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <sys/resource.h>

#include <cstdio>

namespace {

long peakKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void measure(const char* kind, const QString& path)
{
    QElapsedTimer clock;
    clock.start();
    const QImage thumb = FileOps::thumbnail(path, 80);
    std::printf("%-6s %7.1f ms  %dx%d  peak %ld KB\n", kind, clock.nsecsElapsed() / 1e6, thumb.width(), thumb.height(),
                peakKb());
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    const QString jpeg = dir.filePath("24mp.jpg");
    {
        QImage big(6000, 4000, QImage::Format_RGB32);
        QPainter p(&big);
        p.fillRect(big.rect(), QLinearGradient(0, 0, 6000, 4000));
        for (int i = 0; i < 200; ++i)
            p.fillRect(QRect(i * 30, i * 20, 400, 300), QColor::fromHsv(i % 360, 200, 220));
        p.end();
        big.save(jpeg, "JPEG", 90);
    }
    const QString pdf = dir.filePath("100.pdf");
    {
        QPdfWriter writer(pdf);
        QPainter p(&writer);
        for (int i = 0; i < 100; ++i) {
            if (i)
                writer.newPage();
            p.drawText(200, 400, QStringLiteral("Page %1").arg(i + 1));
        }
    }
    const QString video = dir.filePath("1080p.mp4");
    QProcess::execute("ffmpeg", {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                 "testsrc2=size=1920x1080:rate=30:duration=3", "-c:v", "libx264", "-preset", "ultrafast",
                                 "-pix_fmt", "yuv420p", video});

    std::printf("peak before %ld KB\n", peakKb());
    measure("jpeg", jpeg);
    measure("pdf", pdf);
    measure("video", video);

    // The strip: 50 copies of the JPEG through the provider's own pool.
    QStringList strip;
    for (int i = 0; i < 50; ++i) {
        const QString copy = dir.filePath(QStringLiteral("s%1.jpg").arg(i));
        QFile::copy(jpeg, copy);
        strip << copy;
    }
    ThumbnailProvider provider;
    int done = 0;
    QElapsedTimer clock, beat;
    clock.start();
    beat.start();
    qint64 longest = 0;
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longest = std::max(longest, beat.restart());
    });
    tick.start();
    QList<QQuickImageResponse*> responses;
    for (const QString& path : strip) {
        QQuickImageResponse* r = provider.requestImageResponse(QString::fromUtf8(QUrl::toPercentEncoding(path)), QSize());
        QObject::connect(r, &QQuickImageResponse::finished, [&] {
            if (++done == strip.size())
                QCoreApplication::quit();
        });
        responses << r;
    }
    app.exec();
    std::printf("strip of 50: all shown after %.0f ms, longest main-thread stall %lld ms\n", clock.nsecsElapsed() / 1e6,
                longest);
    qDeleteAll(responses);
    return 0;
}
