#include "Actions/MediaExport.h"

namespace MediaExport {

MediaEngine* engine() { return Engines::media(); }

Result<void> run(const QString& source, const QString& out, const MediaEngine::Job& job,
                 const std::function<void(double)>& progress)
{
    MediaEngine* media = engine();
    if (!media)
        return fail(QStringLiteral("Video and audio work isn't available on this computer."));
    auto done = media->convert(source, out, job, progress);
    if (!done)
        return fail(QStringLiteral("Export failed: %1.").arg(done.error().message));
    return {};
}

} // namespace MediaExport
