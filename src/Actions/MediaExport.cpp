/*
 * Runs a media job through the engine, either into a path the caller names or into a newly claimed
 * output that gets its final name only after the engine succeeded.
 */
#include "Actions/MediaExport.h"

#include "Actions/FileOps.h"
#include "Actions/OutputClaim.h"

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

Result<QString> toOutput(const QString& source, const QString& suffix, const QString& ext, const MediaEngine::Job& job,
                         const std::function<void(double)>& progress)
{
    OutputClaim out(FileOps::output(source, suffix, ext));
    // run puts the engine's message into its own sentence first; failed() then replaces the
    // working name in it with the final one.
    if (auto done = run(source, out.path(), job, progress); !done)
        return out.failed(done.error());
    return out.keep();
}

} // namespace MediaExport
