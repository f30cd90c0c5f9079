// Each file-action family against its reference tool on the same input, one child process per
// run so wall time and peak memory (max RSS from wait4) are measured the same way for both.
// Usage: bench_file_actions [work-folder]   (prints one line per family; ratio = ours / tool)

#include "Actions/FileOps.h"
#include "Actions/VideoOps.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdio>

extern char** environ;

namespace {

struct Run {
    double seconds = 0;
    long peakKb = 0;
    bool ok = false;
};

Run spawn(const QStringList& argv)
{
    QList<QByteArray> bytes;
    for (const QString& a : argv)
        bytes << a.toLocal8Bit();
    std::vector<char*> args;
    for (QByteArray& b : bytes)
        args.push_back(b.data());
    args.push_back(nullptr);
    QElapsedTimer clock;
    clock.start();
    pid_t pid = 0;
    Run run;
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0)
        return run;
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.seconds = clock.nsecsElapsed() / 1e9;
    run.peakKb = usage.ru_maxrss;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

bool have(const QString& tool) { return !QStandardPaths::findExecutable(tool).isEmpty(); }

void report(const char* family, const Run& ours, const Run& tool, const QString& toolName)
{
    if (!tool.ok) {
        std::printf("%-16s ours %.2f s, peak %ld MiB; %s not run (bench/setup-actions installs it)\n", family,
                    ours.seconds, ours.peakKb / 1024, qPrintable(toolName));
        return;
    }
    std::printf("%-16s ours %.2f s, peak %ld MiB | %s %.2f s, peak %ld MiB | ratio %.2f%s\n", family, ours.seconds,
                ours.peakKb / 1024, qPrintable(toolName), tool.seconds, tool.peakKb / 1024, ours.seconds / tool.seconds,
                ours.ok ? "" : " (ours FAILED)");
}

int child(const QStringList& args)
{
    const QString op = args.value(0);
    const QString in = args.value(1);
    if (op == "resize") {
        auto image = FileOps::loadImage(in);
        if (!image)
            return 1;
        return FileOps::write(FileOps::resized(*image, std::nullopt, 0.5, std::nullopt), args.value(2),
                              FileOps::ImageFormat::Jpeg, 0.82)
                   ? 0
                   : 1;
    }
    if (op == "convert") {
        auto image = FileOps::loadImage(in);
        return image && FileOps::write(*image, args.value(2), FileOps::ImageFormat::Png, 1.0) ? 0 : 1;
    }
    if (op == "merge")
        return FileOps::merge(args.mid(1), "Merged") ? 0 : 1;
    if (op == "mp4")
        return VideoOps::toMP4(in) ? 0 : 1;
    return 2;
}

void makeInputs(const QString& dir)
{
    if (!QFile::exists(dir + "/photo.jpg")) {
        QImage photo(6000, 4000, QImage::Format_RGB32);
        for (int y = 0; y < photo.height(); ++y) {
            QRgb* row = reinterpret_cast<QRgb*>(photo.scanLine(y));
            for (int x = 0; x < photo.width(); ++x)
                row[x] = qRgb((x / 7 + y / 3) % 256, (x * y / 4096) % 256, (x + 2 * y) % 256);
        }
        photo.save(dir + "/photo.jpg", "JPEG", 90);
    }
    for (int i = 0; i < 10; ++i) {
        const QString path = dir + QStringLiteral("/doc%1.pdf").arg(i);
        if (QFile::exists(path))
            continue;
        QPdfWriter writer(path);
        writer.setPageSize(QPageSize(QPageSize::A4));
        QPainter p(&writer);
        for (int page = 0; page < 100; ++page) {
            if (page > 0)
                writer.newPage();
            p.drawText(200, 400, QStringLiteral("Document %1, page %2").arg(i).arg(page + 1));
        }
    }
    if (!QFile::exists(dir + "/clip.mov"))
        spawn({"ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
               "testsrc2=size=1920x1080:rate=30:duration=30", "-f", "lavfi", "-i", "sine=duration=30", "-c:v",
               "libx264", "-preset", "ultrafast", "-c:a", "aac", dir + "/clip.mov"});
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && QByteArray(argv[1]) == "--op") {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        return child(app.arguments().mid(2));
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir temp;
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temp.path();
    QDir().mkpath(dir);
    makeInputs(dir);
    const QString self = QCoreApplication::applicationFilePath();
    const QString photo = dir + "/photo.jpg";

    QFile::remove(dir + "/ours.jpg");
    const Run oursResize = spawn({self, "--op", "resize", photo, dir + "/ours.jpg"});
    const Run toolResize = have("convert") ? spawn({"convert", photo, "-resize", "50%", "-quality", "82", dir + "/ref.jpg"}) : Run{};
    report("resize 24 MP", oursResize, toolResize, "convert");

    const Run oursConvert = spawn({self, "--op", "convert", photo, dir + "/ours.png"});
    const Run toolConvert = have("convert") ? spawn({"convert", photo, dir + "/ref.png"}) : Run{};
    report("JPEG to PNG", oursConvert, toolConvert, "convert");

    QStringList docs;
    for (int i = 0; i < 10; ++i)
        docs << dir + QStringLiteral("/doc%1.pdf").arg(i);
    QDir(dir).remove("Merged.pdf");
    const Run oursMerge = spawn(QStringList{self, "--op", "merge"} + docs);
    const Run toolMerge = have("qpdf") ? spawn(QStringList{"qpdf", "--empty", "--pages"} + docs + QStringList{"--", dir + "/ref.pdf"}) : Run{};
    report("merge 10x100 pp", oursMerge, toolMerge, "qpdf");

    QDir(dir).remove("clip.mp4");
    const Run oursVideo = spawn({self, "--op", "mp4", dir + "/clip.mov"});
    const Run toolVideo = have("ffmpeg")
                              ? spawn({"ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-i", dir + "/clip.mov", "-c:v",
                                       "libx264", "-crf", "18", "-preset", "medium", "-pix_fmt", "yuv420p", "-c:a", "aac",
                                       "-b:a", "96k", "-movflags", "+faststart", dir + "/ref.mp4"})
                              : Run{};
    report("1080p 30 s MP4", oursVideo, toolVideo, "ffmpeg");
    return 0;
}
