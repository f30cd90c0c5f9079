// The screenshot editor's costs on a 5120 × 2880 shot with the sample document: the first export
// (the blur and pixelate filters included) and a repeat export, at 1× and 2×, PNG and JPEG, with
// the process's peak memory after each; the two filters on the cropped 3200 × 1800 shot beside
// ImageMagick on the same file (decode, filter, encode on both sides); one interactive repaint at
// 1116 × 628 points with 50 marks.
// Before those, in a process of its own so its peak memory is its own: a 3840 × 2160 shot with
// ten blur and pixelate marks, its first paint in the editor and its first PNG export, beside
// ImageMagick's convert doing the same blur and the same PNG encode in the same run (skipped
// when convert isn't installed).
// Then a copy of a 4K shot: how long the main thread is held while it is drawn and encoded.
// Usage: bench_shot_export [work-folder]
// Goals: repeat JPEG at 1× under 300 ms; first PNG at 1× under 1 s; filters ratio ≤ 1.0;
// repaint p99 under 8 ms; 4K: first paint under 500 ms, PNG export under 2 s, peak under 300 MB;
// a 4K copy holds the main thread under 100 ms.

#include "Editor/ImageFilters.h"
#include "Editor/SampleShot.h"
#include "Editor/ShotCanvas.h"
#include "Editor/ShotDocument.h"
#include "Support/Defaults.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

namespace {

long peakMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

QImage busyShot(int w, int h)
{
    QImage shot(w, h, QImage::Format_RGB32);
    QPainter p(&shot);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, QColor(245, 245, 250));
    g.setColorAt(1, QColor(190, 205, 230));
    p.fillRect(shot.rect(), g);
    QRandomGenerator random(7);
    for (int i = 0; i < 400; ++i)
        p.fillRect(QRect(random.bounded(w), random.bounded(h), 40 + random.bounded(400), 20 + random.bounded(200)),
                   QColor::fromHsv(random.bounded(360), 120, 220));
    p.setPen(Qt::black);
    QFont font;
    font.setPixelSize(28);
    p.setFont(font);
    for (int y = 40; y < h; y += 48)
        p.drawText(40, y, QStringLiteral("The quick brown fox jumps over the lazy dog 0123456789"));
    return shot;
}

std::unique_ptr<ShotDocument> sampleDocument(const QImage& shot, double scale, Shot::Format format)
{
    ShotDocument::Options options;
    options.recordAndSave = false;
    auto doc = std::make_unique<ShotDocument>(Defaults::shared(), options);
    doc->load(shot);
    SampleShot::apply(*doc, false);
    doc->setExportScale(scale);
    doc->setFormat(format);
    return doc;
}

double ms(QElapsedTimer& clock) { return double(clock.nsecsElapsed()) / 1e6; }

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[values.size() / 2];
}

void exports(const QImage& shot)
{
    for (double scale : {1.0, 2.0})
        for (Shot::Format format : {Shot::Format::png, Shot::Format::jpeg}) {
            auto doc = sampleDocument(shot, scale, format);
            QElapsedTimer clock;
            clock.start();
            const auto first = doc->exportData();
            const double firstMs = ms(clock);
            QList<double> repeats;
            for (int i = 0; i < 3; ++i) {
                clock.restart();
                doc->exportData();
                repeats << ms(clock);
            }
            const double repeat = median(repeats);
            // The goals: a repeat JPEG at 1x under 300 ms, a first PNG at 1x under 1 s.
            QByteArray goal;
            if (scale == 1 && format == Shot::Format::jpeg)
                goal = QByteArray("   (goal: repeat < 300 ms)   ") + (repeat < 300 ? "ok" : "OVER");
            else if (scale == 1 && format == Shot::Format::png)
                goal = QByteArray("   (goal: first < 1000 ms)   ") + (firstMs < 1000 ? "ok" : "OVER");
            std::printf("export %s %.0fx: first %.0f ms, repeat %.0f ms (median of 3), %lld bytes, peak %ld MB%s\n",
                        format == Shot::Format::png ? "PNG " : "JPEG", scale, firstMs, repeat,
                        first ? qlonglong(first->size()) : 0LL, peakMb(), goal.constData());
        }
}

// Copy (Ctrl+Shift+C) of a 4K shot: how long the main thread is held (the call, then the longest
// gap between 10 ms ticks while the encoding runs on the work pool) and how long until the
// clipboard has it.
void copyHold(const QImage& shot)
{
    for (Shot::Format format : {Shot::Format::png, Shot::Format::jpeg}) {
        auto doc = sampleDocument(shot, 1.0, format);
        QElapsedTimer clock, sinceTick;
        qint64 longestGapMs = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            longestGapMs = std::max(longestGapMs, sinceTick.restart());
        });
        bool copied = false, done = false;
        clock.start();
        doc->copyInBackground([&](bool ok) {
            copied = ok;
            done = true;
        });
        const double callMs = ms(clock);
        sinceTick.start();
        ticker.start(10);
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        ticker.stop();
        const qint64 held = std::max<qint64>(qint64(callMs), longestGapMs);
        std::printf("copy %s 4K: main thread held %.0f ms in the call, longest gap after %lld ms, on the clipboard after %.0f ms%s   (goal: held < 100 ms)   %s\n",
                    format == Shot::Format::png ? "PNG " : "JPEG", callMs, qlonglong(longestGapMs), ms(clock),
                    copied ? "" : " (failed)", held < 100 ? "ok" : "OVER");
    }
}

double timeProcess(const QString& program, const QStringList& args)
{
    QElapsedTimer clock;
    clock.start();
    QProcess process;
    process.start(program, args);
    process.waitForFinished(-1);
    return process.exitCode() == 0 ? ms(clock) : -1;
}

// The distribution's ImageMagick, ahead of any stand-in earlier on the PATH; empty without it.
QString convertProgram()
{
    const QString convert = QStandardPaths::findExecutable(QStringLiteral("convert"), {QStringLiteral("/usr/bin")});
    return convert.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("convert")) : convert;
}

const char* verdict(bool ok) { return ok ? "ok" : "OVER"; }

// The 4K case: ten blur and pixelate marks over a 3840 × 2160 shot in the default style (a Fit
// canvas on a gradient), the first paint of the editor's canvas right after the shot is loaded,
// then the first PNG export. Runs in a process of its own.
int fourK(const QString& work)
{
    const QImage shot = busyShot(3840, 2160);
    const QString convert = convertProgram();
    ShotDocument::Options options;
    options.recordAndSave = false;
    ShotDocument doc(Defaults::shared(), options);
    QElapsedTimer clock;
    clock.start();
    doc.load(shot);
    QList<Annotation> marks;
    // One blur over most of the shot, the rest in a grid over it.
    const QList<QRectF> boxes{{0.05, 0.05, 0.9, 0.9}, {0.02, 0.02, 0.3, 0.2}, {0.35, 0.02, 0.3, 0.2}, {0.68, 0.02, 0.3, 0.2}, {0.02, 0.3, 0.45, 0.3}, {0.5, 0.3, 0.45, 0.3}, {0.02, 0.7, 0.2, 0.25}, {0.25, 0.7, 0.2, 0.25}, {0.5, 0.7, 0.2, 0.25}, {0.75, 0.7, 0.2, 0.25}};
    for (qsizetype i = 0; i < boxes.size(); ++i) {
        Annotation a;
        a.kind = i % 2 ? Shot::Tool::pixelate : Shot::Tool::blur;
        a.points = {boxes[i].topLeft(), boxes[i].bottomRight()};
        marks << a;
    }
    doc.setAnnotations(marks);
    // The editor's canvas in a 1180 × 720 window, as the window first paints it.
    const QSizeF shown(1116, 628);
    QImage frame(shown.toSize(), QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::transparent);
    {
        QPainter p(&frame);
        ShotCanvas::Options interactive;
        interactive.interactive = true;
        interactive.flat = true;
        ShotCanvas::paintCanvas(p, doc, shown, interactive);
    }
    const double firstPaint = ms(clock);
    clock.restart();
    const auto png = doc.exportData();
    const double exportMs = ms(clock);
    const long peak = peakMb();
    const QSizeF out = doc.canvasSize() * doc.exportScale();
    std::printf("4K shot 3840x2160, 10 blur/pixelate marks, Fit canvas %.0fx%.0f px\n", out.width(), out.height());
    std::printf("  first paint at 1116x628: %.0f ms   (goal < 500 ms)   %s\n", firstPaint, verdict(firstPaint < 500));
    std::printf("  first PNG export: %.0f ms, %lld bytes   (goal < 2000 ms)   %s\n", exportMs, png ? qlonglong(png->size()) : 0LL,
                verdict(png && exportMs < 2000));
    std::printf("  peak memory: %ld MB   (goal < 300 MB)   %s\n", peak, verdict(peak < 300));

    // Side by side with convert: the same blur of the whole shot (decode, blur, encode on both
    // sides), and the same PNG encode of the export's pixels.
    const QString in = work + QStringLiteral("/shot-4k.png");
    shot.save(in);
    const double sigma = ImageFilters::blurSigma(shot.width());
    clock.restart();
    ImageFilters::blurred(QImage(in)).save(work + QStringLiteral("/ours-blur-4k.png"));
    const double oursBlur = ms(clock);
    const QImage rendered = doc.render();
    clock.restart();
    rendered.save(work + QStringLiteral("/ours-export-4k.png"), "png");
    const double oursEncode = ms(clock);
    if (convert.isEmpty()) {
        std::printf("  blur 3840x2160: ours %.0f ms; convert not installed (bench/setup-editor)\n", oursBlur);
        std::printf("  PNG encode %dx%d: ours %.0f ms; convert not installed\n", rendered.width(), rendered.height(), oursEncode);
        return 0;
    }
    const double theirBlur = timeProcess(convert, {in, "-blur", QStringLiteral("0x%1").arg(sigma), work + "/magick-blur-4k.png"});
    // convert reads the export's pixels from an uncompressed file, which costs it next to nothing.
    const QString bmp = work + QStringLiteral("/export-4k.bmp");
    rendered.convertToFormat(QImage::Format_RGB32).save(bmp, "bmp");
    const double theirEncode = timeProcess(convert, {bmp, work + "/magick-export-4k.png"});
    std::printf("  blur 3840x2160 (decode, blur, encode): ours %.0f ms, convert %.0f ms\n", oursBlur, theirBlur);
    std::printf("  PNG encode %dx%d: ours %.0f ms, convert %.0f ms (from BMP)\n", rendered.width(), rendered.height(), oursEncode,
                theirEncode);
    return 0;
}

void filters(const QImage& shot, const QString& work)
{
    const QImage cropped = shot.copy(0, 0, 3200, 1800);
    const QString in = work + QStringLiteral("/cropped.png");
    cropped.save(in);
    const QString convert = convertProgram();
    const double sigma = ImageFilters::blurSigma(cropped.width());
    const double cell = ImageFilters::pixelCell(cropped.width());
    struct Filter {
        const char* name;
        QImage (*run)(const QImage&);
        QStringList magick;
    };
    const double percent = 100.0 / cell;
    const QList<Filter> list{
        {"blur", &ImageFilters::blurred, {in, "-blur", QStringLiteral("0x%1").arg(sigma), work + "/magick-blur.png"}},
        {"pixelate", &ImageFilters::pixelated, {in, "-scale", QStringLiteral("%1%").arg(percent), "-scale", QStringLiteral("%1%").arg(100.0 * cell), work + "/magick-pixel.png"}},
    };
    for (const Filter& f : list) {
        QList<double> ours, filterOnly, theirs;
        for (int round = 0; round < 3; ++round) {
            QElapsedTimer clock;
            clock.start();
            const QImage read(in);
            QElapsedTimer filterClock;
            filterClock.start();
            const QImage out = f.run(read);
            filterOnly << ms(filterClock);
            out.save(work + QStringLiteral("/ours-") + QLatin1String(f.name) + QStringLiteral(".png"));
            ours << ms(clock);
            if (!convert.isEmpty())
                theirs << timeProcess(convert, f.magick);
        }
        const double o = median(ours), t = median(theirs);
        if (convert.isEmpty() || t <= 0)
            std::printf("%-8s 3200x1800: ours %.0f ms (filter alone %.0f ms); ImageMagick not installed (bench/setup-editor)\n",
                        f.name, o, median(filterOnly));
        else
            std::printf("%-8s 3200x1800: ours %.0f ms (filter alone %.0f ms), convert %.0f ms, ratio %.2f   "
                        "(goal <= 1.0)   %s\n",
                        f.name, o, median(filterOnly), t, o / t, o / t <= 1.0 ? "ok" : "OVER");
    }
}

void repaint(const QImage& shot)
{
    auto doc = sampleDocument(shot, 1, Shot::Format::png);
    QList<Annotation> marks = doc->annotations();
    QRandomGenerator random(3);
    const QList<Shot::Tool> kinds{Shot::Tool::arrow, Shot::Tool::rect, Shot::Tool::ellipse,
                                  Shot::Tool::pen, Shot::Tool::highlighter, Shot::Tool::step,
                                  Shot::Tool::text, Shot::Tool::blur};
    while (marks.size() < 50) {
        Annotation a;
        a.kind = kinds[marks.size() % kinds.size()];
        for (int i = 0; i < (a.kind == Shot::Tool::pen ? 12 : 2); ++i)
            a.points << QPointF(random.generateDouble(), random.generateDouble());
        a.text = QStringLiteral("Note");
        a.number = int(marks.size());
        marks << a;
    }
    doc->setAnnotations(marks);
    doc->setSelection(marks[10].id);
    const QSizeF size(1116, 628);
    QImage frame(size.toSize(), QImage::Format_ARGB32_Premultiplied);
    ShotCanvas::Options options;
    options.interactive = true;
    options.flat = true;
    options.selectedMark = doc->selection();
    const auto paintOnce = [&] {
        frame.fill(Qt::transparent);
        QPainter p(&frame);
        ShotCanvas::paintCanvas(p, *doc, size, options);
    };
    paintOnce(); // the filters, made once per crop
    QList<double> times;
    for (int i = 0; i < 200; ++i) {
        QElapsedTimer clock;
        clock.start();
        paintOnce();
        times << ms(clock);
    }
    std::sort(times.begin(), times.end());
    const double p99 = times[times.size() * 99 / 100];
    std::printf("repaint 1116x628, 50 marks: median %.2f ms, p99 %.2f ms   (goal p99 < 8 ms)   %s\n",
                times[times.size() / 2], p99, p99 < 8 ? "ok" : "OVER");
}

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool fourKOnly = args.removeAll(QStringLiteral("--4k")) > 0;
    QTemporaryDir temp;
    const QString work = !args.isEmpty() ? args.first() : temp.path();
    QDir().mkpath(work);
    if (fourKOnly)
        return fourK(work);
    {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--4k"), work});
        child.waitForFinished(-1);
        std::fflush(stdout);
    }
    const QImage shot = busyShot(5120, 2880);
    std::printf("shot 5120x2880, sample document (X / Twitter canvas), peak at start %ld MB\n", peakMb());
    exports(shot);
    copyHold(busyShot(3840, 2160));
    filters(shot, work);
    repaint(shot);
    return 0;
}
