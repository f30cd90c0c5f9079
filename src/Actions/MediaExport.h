#pragma once

#include "Actions/Engines/MediaEngine.h"

#include <functional>

// The shared export of the video and audio operations: one engine pass into a claimed output,
// which is removed again when the pass fails.
namespace MediaExport {

MediaEngine* engine();
Result<void> run(const QString& source, const QString& out, const MediaEngine::Job& job,
                 const std::function<void(double)>& progress);
// The same into a new output beside the source (FileOps placement); the result's path.
Result<QString> toOutput(const QString& source, const QString& suffix, const QString& ext, const MediaEngine::Job& job,
                         const std::function<void(double)>& progress);

} // namespace MediaExport
