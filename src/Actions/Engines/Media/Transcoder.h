#pragma once

#include "Actions/Engines/MediaEngine.h"

// One pass of the media engine: packets are copied or decoded, filtered and re-encoded into a
// new container, optionally limited to a time range.
namespace Transcoder {

Result<void> run(const QString& source, const QString& out, const MediaEngine::Job& job,
                 const MediaEngine::Progress& progress);

}
