// Each file-action family against its reference tool on the same input, one child process per
// run so wall time and peak memory (max RSS, through GNU time when it is installed) are
// measured alike for both. Memory is compared as what the work adds to each process's start:
// the peak of a run less the peak of the same program started and ended with no work (ours
// loading the engine the operation uses, the tool printing its version), so neither side's
// fixed start-up (this executable's Qt, the tool's few libraries) is counted as the work's.
// Usage: bench_file_actions [work-folder]   (prints one line per family; ratio = ours / tool,
// medians of alternating rounds)

#include "Actions/Engines/ImageEngine.h"
#include "Actions/Engines/MediaEngine.h"
#include "Actions/Engines/PdfEngine.h"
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
#include <QTemporaryFile>
#include <QFileInfo>

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>

extern char** environ;

namespace {

struct Run {
    double seconds = 0;
    long peakKb = 0;
    bool ok = false;
};

// Peak memory goes through GNU time when it is there: a child spawned from this process
// inherits this process's memory high-water mark (the exec'd image starts from its
// parent's), while GNU time's own child starts from time's few megabytes.
const QString timeTool = QStringLiteral("/usr/bin/time");

// `quiet` sends the child's standard output to /dev/null.
Run spawn(QStringList argv, bool quiet = false)
{
    QTemporaryFile peakFile;
    const bool viaTime = QFileInfo(timeTool).isExecutable() && peakFile.open();
    if (viaTime)
        argv = QStringList{timeTool, "-f", "%M", "-o", peakFile.fileName()} + argv;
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
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (quiet)
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return run;
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.seconds = clock.nsecsElapsed() / 1e9;
    run.peakKb = usage.ru_maxrss;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (viaTime) {
        // GNU time writes "Command exited with non-zero status N" before the figure on failure.
        const QList<QByteArray> lines = peakFile.readAll().trimmed().split('\n');
        run.peakKb = lines.last().trimmed().toLong();
    }
    return run;
}

// The median time, the largest peak, and whether every run succeeded.
Run summary(QList<Run> runs)
{
    Run out;
    if (runs.isEmpty())
        return out;
    out.ok = true;
    for (const Run& r : runs) {
        out.peakKb = std::max(out.peakKb, r.peakKb);
        out.ok = out.ok && r.ok;
    }
    std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.seconds < b.seconds; });
    out.seconds = runs[runs.size() / 2].seconds;
    return out;
}

bool have(const QString& tool) { return !QStandardPaths::findExecutable(tool).isEmpty(); }

// `oursStart` and `toolStart` are the peaks of each program run with no work.
void report(const char* family, const Run& ours, const Run& tool, const QString& toolName, long oursStart, long toolStart)
{
    const double oursWork = std::max(0L, ours.peakKb - oursStart) / 1024.0;
    if (!tool.ok) {
        std::printf("%-16s ours %.2f s, peak %ld MiB (%.1f MiB of work); %s not run (bench/setup-actions installs it)\n",
                    family, ours.seconds, ours.peakKb / 1024, oursWork, qPrintable(toolName));
        return;
    }
    const double toolWork = std::max(0L, tool.peakKb - toolStart) / 1024.0;
    std::printf("%-16s ours %.2f s, peak %ld MiB (%.1f of work) | %s %.2f s, peak %ld MiB (%.1f of work) | "
                "time ratio %.2f, memory ratio %.2f (goal <= 1.0)%s\n",
                family, ours.seconds, ours.peakKb / 1024, oursWork, qPrintable(toolName), tool.seconds,
                tool.peakKb / 1024, toolWork, ours.seconds / tool.seconds, toolWork > 0 ? oursWork / toolWork : 0.0,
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
    if (op == "start-pdf")
        return Engines::pdf() ? 0 : 1;
    if (op == "start-media")
        return Engines::media() ? 0 : 1;
    if (op == "start-image")
        return Engines::image() ? 0 : 1;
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
        // The running application already has its application object and window system; a
        // child starts only what its operation uses (PDF pages and video need no GUI).
        const QByteArray op = argc > 2 ? QByteArray(argv[2]) : QByteArray();
        if (op == "merge" || op == "mp4" || op == "start-pdf" || op == "start-media") {
            QCoreApplication app(argc, argv);
            return child(app.arguments().mid(2));
        }
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        return child(app.arguments().mid(2));
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QTemporaryDir temp;
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temp.path();
    QDir().mkpath(dir);
    makeInputs(dir);
    const QStringList inputs = QDir(dir).entryList(QDir::Files);
    // Sources in the temporary folder send results to Downloads: keep that inside the work
    // folder, emptied before each run (with the results written beside the inputs, where the
    // work folder lies elsewhere) so every run writes the same names.
    const QString downloads = dir + "/home/Downloads";
    qputenv("HOME", QFile::encodeName(dir + "/home"));
    qunsetenv("XDG_CONFIG_HOME");
    const auto clearDownloads = [&] {
        for (const QString& name : QDir(dir).entryList(QDir::Files))
            if (!inputs.contains(name))
                QFile::remove(dir + "/" + name);
        QDir(downloads).removeRecursively();
        QDir().mkpath(downloads);
    };
    const QString self = QCoreApplication::applicationFilePath();
    const QString photo = dir + "/photo.jpg";

    // Each family runs `times` rounds, ours and the tool taking turns to go first (the second
    // of a pair often gains from a warm cache or loses to a hot core); the median time and
    // the largest peak are printed.
    const auto family = [&](const char* name, int times, const QStringList& ours, const QString& toolName,
                            const QStringList& tool, const QString& engine) {
        const bool runTool = have(toolName);
        const long oursStart = spawn({self, "--op", "start-" + engine}, true).peakKb;
        const long toolStart
            = runTool ? spawn({toolName, toolName == "ffmpeg" ? "-version" : "--version"}, true).peakKb : 0;
        QList<Run> oursRuns, toolRuns;
        for (int i = 0; i < times; ++i) {
            clearDownloads();
            if (i % 2 == 1 && runTool)
                toolRuns << spawn(tool);
            oursRuns << spawn(ours);
            if (i % 2 == 0 && runTool)
                toolRuns << spawn(tool);
        }
        report(name, summary(oursRuns), runTool ? summary(toolRuns) : Run{}, toolName, oursStart, toolStart);
    };

    family("resize 24 MP", 5, {self, "--op", "resize", photo, dir + "/ours.jpg"}, "convert",
           {"convert", photo, "-resize", "50%", "-quality", "82", dir + "/ref.jpg"}, "image");
    family("JPEG to PNG", 3, {self, "--op", "convert", photo, dir + "/ours.png"}, "convert",
           {"convert", photo, dir + "/ref.png"}, "image");
    QStringList docs;
    for (int i = 0; i < 10; ++i)
        docs << dir + QStringLiteral("/doc%1.pdf").arg(i);
    family("merge 10x100 pp", 9, QStringList{self, "--op", "merge"} + docs, "qpdf",
           QStringList{"qpdf", "--empty", "--pages"} + docs + QStringList{"--", dir + "/ref.pdf"}, "pdf");
    family("1080p 30 s MP4", 3, {self, "--op", "mp4", dir + "/clip.mov"}, "ffmpeg",
           {"ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-i", dir + "/clip.mov", "-c:v", "libx264", "-crf",
            "18", "-preset", "medium", "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "96k", "-movflags", "+faststart",
            dir + "/ref.mp4"},
           "media");
    clearDownloads();
    return 0;
}
