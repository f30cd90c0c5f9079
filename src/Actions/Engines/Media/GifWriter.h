#pragma once

#include "Actions/Engines/MediaEngine.h"

// Animated GIF from a video: frames at fixed times, a palette made for each frame, every frame
// shown for 1/fps as near as hundredths of a second allow, the delays together as long as the
// frames' span, looping forever. Frames stream through; none
// are held.
namespace GifWriter {

Result<int> write(const QString& source, const QString& out, const MediaEngine::GifJob& job,
                  const MediaEngine::FrameProgress& progress);

}
