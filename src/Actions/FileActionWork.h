#pragma once

#include "Actions/AudioOps.h"
#include "Actions/FileAction.h"
#include "Actions/FileOps.h"
#include "Actions/VideoOps.h"

#include <QStringList>

#include <functional>
#include <optional>

// Everything a run needs, copied from the store when it starts, so later option changes
// don't reach a running job.
struct FileActionSnapshot {
    FileAction::Action action = FileAction::Action::Convert;
    QStringList files;
    FileOps::ImageFormat format = FileOps::ImageFormat::Jpeg;
    double quality = 0.82;
    int resizeMode = 1;
    double resizePercent = 50;
    int resizeWidth = 1920;
    double compressQuality = 0.7;
    std::optional<int> compressMaxSide;
    QString pageSpec;
    bool separatePages = false;
    int rotation = 90;
    QString pdfName = QStringLiteral("Combined");
    AudioOps::Format audioFormat = AudioOps::Format::M4A;
    VideoOps::Compression videoLevel = VideoOps::Compression::Balanced;
    double gifWidth = 480;
    double gifFPS = 15;
    double rangeStart = 0;
    double rangeEnd = 0;
};

struct FileActionOutput {
    QStringList results;
    std::optional<QString> text;
    QStringList skipped;
    qint64 inputTotal = 0;
    qint64 outputTotal = 0;
};

// The work of one run, on the calling (background) thread: files one after another.
namespace FileActionWork {

FileActionOutput perform(const FileActionSnapshot& snapshot, const std::function<void(double)>& progress);

// "in → out · P% smaller · N skipped: message"; empty when there is nothing to say.
QString note(FileAction::Action action, const FileActionOutput& output);

// The GIF maker of the `gif` action.
Result<QString> makeGif(const QString& path, double rangeStart, double rangeEnd, double width, double fps,
                        const std::function<void(double)>& progress);

} // namespace FileActionWork
