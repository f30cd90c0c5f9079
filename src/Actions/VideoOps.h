#pragma once

#include "Support/Failure.h"

#include <QString>

#include <functional>

// Video work: every result is a new file beside the source (FileOps placement rule).
// Progress callbacks may be called from any thread.
namespace VideoOps {

enum class Compression { Light, Balanced, Smallest };

QString label(Compression level); // "Light", "Balanced", "Smallest"

using Progress = std::function<void(double fraction)>;

Result<QString> compress(const QString& path, Compression level, const Progress& progress = {});
Result<QString> toMP4(const QString& path, const Progress& progress = {});
Result<QString> trim(const QString& path, double start, double end, const Progress& progress = {});
Result<QString> extractAudio(const QString& path, const Progress& progress = {});
Result<QString> mute(const QString& path, const Progress& progress = {});
Result<QString> frame(const QString& path, double at);

double duration(const QString& path);
bool hasAudio(const QString& path);
bool isVideo(const QString& path);

} // namespace VideoOps
