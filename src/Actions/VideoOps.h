#pragma once

#include "Support/Failure.h"

#include <QImage>
#include <QString>

#include <functional>

// Video work: every result is a new file beside the source (FileOps placement rule).
// Progress callbacks may be called from any thread.
namespace VideoOps {

enum class Compression { Light,
                         Balanced,
                         Smallest };

QString label(Compression level); // "Light", "Balanced", "Smallest"

using Progress = std::function<void(double fraction)>;

Result<QString> compress(const QString& path, Compression level, const Progress& progress = {});
Result<QString> toMP4(const QString& path, const Progress& progress = {});
Result<QString> trim(const QString& path, double start, double end, const Progress& progress = {});
Result<QString> extractAudio(const QString& path, const Progress& progress = {});
Result<QString> mute(const QString& path, const Progress& progress = {});
Result<QString> frame(const QString& path, double at);

// The upright frame at 0.1 s, at most 2 × size wide and 8 × size high; a null image when there is
// none within 3 seconds (the thread is free again then, even when the file stalls).
QImage thumbnail(const QString& path, double size);

double duration(const QString& path);
bool hasAudio(const QString& path);
bool isVideo(const QString& path);

} // namespace VideoOps
