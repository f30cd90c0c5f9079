/*
 * Builds the engine jobs for the video operations and checks their input first. The exports
 * describe container, streams and quality in a Job and pass it to MediaExport::toOutput, which
 * names, writes and keeps the file. thumbnail and frame ask the engine for a picture directly, and
 * frame claims its own output for it. Nothing is cached between calls: whatever needs a file's
 * length or streams probes the file again.
 */
#include "Actions/VideoOps.h"

#include "Actions/FileKind.h"
#include "Actions/FileOps.h"
#include "Actions/MediaExport.h"
#include "Actions/OutputClaim.h"
#include "Actions/RangePickerFormat.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace VideoOps {

namespace {

using Stream = MediaEngine::Stream;

QString lowerExt(const QString& path) { return QFileInfo(path).suffix().toLower(); }

MediaEngine::Job encodeJob(Compression level)
{
    MediaEngine::Job job;
    job.container = QStringLiteral("mp4");
    job.video = Stream::Encode;
    job.audio = Stream::Encode;
    job.audioCodec = QStringLiteral("aac");
    job.faststart = true;
    job.videoCodec = QStringLiteral("libx264");
    switch (level) {
    case Compression::Light:
        // Light swaps H.264 for HEVC, whose CRF scale differs: 28 in x265 looks roughly like 23 in
        // x264, so this is the gentlest level although Balanced has the lower number, 26. Apple's
        // players expect the hvc1 tag on HEVC in an MP4.
        job.videoCodec = QStringLiteral("libx265");
        job.preset = QStringLiteral("fast");
        job.crf = 28;
        job.tag = QStringLiteral("hvc1");
        job.maxWidth = 1920;
        job.maxHeight = 1080;
        break;
    case Compression::Balanced:
        job.crf = 26;
        job.maxWidth = 1280;
        job.maxHeight = 720;
        break;
    case Compression::Smallest:
        job.crf = 30;
        job.maxWidth = 960;
        job.maxHeight = 540;
        break;
    }
    return job;
}

} // namespace

QString label(Compression level)
{
    switch (level) {
    case Compression::Light: return QStringLiteral("Light");
    case Compression::Balanced: return QStringLiteral("Balanced");
    case Compression::Smallest: return QStringLiteral("Smallest");
    }
    return {};
}

QImage thumbnail(const QString& path, double size)
{
    MediaEngine* media = MediaExport::engine();
    // Written as a negation so that a NaN size is refused too.
    if (!media || !(size > 0))
        return {};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    auto frame = media->thumbnail(path, 0.1, int(2 * size), int(8 * size), deadline);
    // A picture that comes after the wait counts as none.
    if (!frame || std::chrono::steady_clock::now() > deadline)
        return {};
    return *frame;
}

double duration(const QString& path)
{
    MediaEngine* media = MediaExport::engine();
    const double d = media ? media->probe(path).duration : 0;
    // 0 stands for an unknown length as well as for no engine; trim then refuses the range and
    // frame falls back to time 0.
    return std::isfinite(d) && d > 0 ? d : 0;
}

bool hasAudio(const QString& path)
{
    MediaEngine* media = MediaExport::engine();
    return media && media->probe(path).audio;
}

bool isVideo(const QString& path) { return FileKind::isVideo(path); }

Result<QString> compress(const QString& path, Compression level, const Progress& progress)
{
    auto out = MediaExport::toOutput(path, QStringLiteral("compressed"), QStringLiteral("mp4"), encodeJob(level), progress);
    // toOutput has already given the result its final name and let go of the claim, so the file is
    // removed by hand here. An equal size counts as no gain.
    if (out && FileOps::fileSize(*out) >= FileOps::fileSize(path)) {
        QFile::remove(*out);
        return fail(QStringLiteral("%1 is already smaller than this setting makes it.").arg(FileOps::fileName(path)));
    }
    return out;
}

Result<QString> toMP4(const QString& path, const Progress& progress)
{
    // Starts from Balanced for its H.264 settings, then replaces CRF 26 with 18 for better quality
    // and clears the 1280 × 720 limit.
    MediaEngine::Job job = encodeJob(Compression::Balanced);
    job.crf = 18;
    job.maxWidth = job.maxHeight = 0;
    // "clip.mov" can simply become "clip.mp4", but an MP4 source holds that name itself, so its
    // result is "clip (converted).mp4".
    const QString suffix = lowerExt(path) == QLatin1String("mp4") ? QStringLiteral("converted") : QString();
    return MediaExport::toOutput(path, suffix, QStringLiteral("mp4"), job, progress);
}

Result<QString> trim(const QString& path, double start, double end, const Progress& progress)
{
    // Without this test an unreadable file would have duration 0 and be refused for its end time
    // instead.
    if (MediaEngine* media = MediaExport::engine(); media && !media->probe(path).opened)
        return fail(QStringLiteral("Can't read %1.").arg(FileOps::fileName(path)));
    const double d = duration(path);
    const double s = std::max(0.0, std::min(start, d));
    // An end before the start is moved, not refused: 5 to 3 in a 60 second file becomes 5 to 5.1.
    // The refusal below comes when the file has no tenth left, as with a start of 59.95, where the
    // end is cut to 60.
    const double e = std::min(std::max(end, s + 0.1), d);
    // Allow for the rounding of s + 0.1 so a start of 5 or 10 seconds isn't refused.
    if (e - s < 0.1 - 1e-9)
        return fail(QStringLiteral("Pick an end time after the start."));
    const QString ext = lowerExt(path);
    MediaEngine::Job job;
    // Container and extension are chosen apart: m4v is written in the "ipod" format but keeps its
    // ending, while a source that is neither mp4 nor m4v gets mov for both.
    job.container = ext == QLatin1String("mp4") ? QStringLiteral("mp4") : ext == QLatin1String("m4v") ? QStringLiteral("ipod")
                                                                                                      : QStringLiteral("mov");
    job.video = Stream::Copy;
    job.audio = Stream::Copy;
    job.start = s;
    job.end = e;
    job.faststart = true;
    const QString outExt = ext == QLatin1String("mp4") || ext == QLatin1String("m4v") ? ext : QStringLiteral("mov");
    // Trimming "clip.mp4" from 5 to 65 seconds gives "clip (5s–1m05s).mp4".
    const QString suffix = RangePickerFormat::label(s) + QStringLiteral("–") + RangePickerFormat::label(e);
    return MediaExport::toOutput(path, suffix, outExt, job, progress);
}

Result<QString> extractAudio(const QString& path, const Progress& progress)
{
    MediaEngine* media = MediaExport::engine();
    const MediaEngine::Info info = media ? media->probe(path) : MediaEngine::Info{};
    if (media && !info.opened)
        return fail(QStringLiteral("Can't read %1.").arg(FileOps::fileName(path)));
    if (!info.audio)
        return fail(QStringLiteral("%1 has no sound.").arg(FileOps::fileName(path)));
    MediaEngine::Job job;
    job.container = QStringLiteral("ipod");
    job.audio = Stream::Encode;
    job.audioCodec = QStringLiteral("aac");
    job.faststart = true;
    return MediaExport::toOutput(path, QString(), QStringLiteral("m4a"), job, progress);
}

Result<QString> mute(const QString& path, const Progress& progress)
{
    MediaEngine* media = MediaExport::engine();
    const MediaEngine::Info info = media ? media->probe(path) : MediaEngine::Info{};
    if (media && !info.opened)
        return fail(QStringLiteral("Can't read %1.").arg(FileOps::fileName(path)));
    if (!info.video)
        return fail(QStringLiteral("No video in %1.").arg(FileOps::fileName(path)));
    const bool mp4 = lowerExt(path) == QLatin1String("mp4");
    MediaEngine::Job job;
    job.container = mp4 ? QStringLiteral("mp4") : QStringLiteral("mov");
    // The video is copied, not encoded again. job.audio is left at its default here, where trim
    // sets it to Copy.
    job.video = Stream::Copy;
    job.faststart = true;
    return MediaExport::toOutput(path, QStringLiteral("muted"), mp4 ? QStringLiteral("mp4") : QStringLiteral("mov"), job, progress);
}

Result<QString> frame(const QString& path, double at)
{
    const double d = duration(path);
    // Keeps 0.05 away from the end, so asking for 10 in a 10 second file reads at 9.95. The inner
    // max holds shorter files, and those of unknown length, at 0.
    const double t = std::max(0.0, std::min(at, std::max(d - 0.05, 0.0)));
    MediaEngine* media = MediaExport::engine();
    if (!media)
        return fail(QStringLiteral("Video and audio work isn't available on this computer."));
    auto picture = media->frame(path, t);
    if (!picture)
        return fail(QStringLiteral("Can't read a frame of %1.").arg(FileOps::fileName(path)));
    // Claimed only once the picture has been read, so a failed read leaves no working file to
    // remove.
    OutputClaim out(FileOps::output(path, QStringLiteral("frame at ") + RangePickerFormat::label(t), QStringLiteral("png")));
    if (auto written = FileOps::write(*picture, out.path(), FileOps::ImageFormat::Png, 1.0); !written)
        return out.failed(written.error());
    return out.keep();
}

} // namespace VideoOps
