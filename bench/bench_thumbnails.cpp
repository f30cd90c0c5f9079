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

#include <algorithm>
#include <cstdio>

namespace {

long peakKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The first call (which loads the decoder) and the median of five more, beside the kind's goal;
// peak is the process's resident peak so far.
void measure(const char* kind, const QString& path, const char* goal)
{
    QList<double> times;
    QImage thumb;
    for (int i = 0; i < 6; ++i) {
        QElapsedTimer clock;
        clock.start();
        thumb = FileOps::thumbnail(path, 80);
        times << clock.nsecsElapsed() / 1e6;
    }
    const double first = times.takeFirst();
    std::sort(times.begin(), times.end());
    std::printf("%-6s first %7.1f ms, median %7.1f ms (goal: %s)  %dx%d  process peak %ld KB\n", kind, first,
                times[times.size() / 2], goal, thumb.width(), thumb.height(), peakKb());
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    // Made by the ffmpeg tool, so this process's memory peak never held the whole picture.
    const QString jpeg = dir.filePath("24mp.jpg");
    QProcess::execute("ffmpeg", {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=6000x4000:rate=1", "-frames:v", "1", "-q:v", "3", jpeg});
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
    QProcess::execute("ffmpeg", {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=30:duration=3", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", video});

    std::printf("peak before %ld KB\n", peakKb());
    measure("jpeg", jpeg, "under 50 ms");
    measure("pdf", pdf, "none set");
    measure("video", video, "none set");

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
    std::printf("strip of 50: all shown after %.0f ms, longest main-thread stall %lld ms (goal: no stall over 16 ms)\n",
                clock.nsecsElapsed() / 1e6, longest);
    qDeleteAll(responses);
    return 0;
}
