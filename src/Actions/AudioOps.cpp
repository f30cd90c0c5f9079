/*
 * Turns a request to convert or trim audio into a MediaEngine::Job and passes it to
 * MediaExport::toOutput, whose result goes back to the caller unchanged. Both operations take
 * container and codec from the same table, and trimming adds a time range to its M4A entry.
 */
#include "Actions/AudioOps.h"

#include "Actions/FileKind.h"
#include "Actions/FileOps.h"
#include "Actions/MediaExport.h"
#include "Actions/RangePickerFormat.h"
#include "Actions/VideoOps.h"

#include <QFileInfo>

namespace AudioOps {

namespace {

MediaEngine::Job jobFor(Format format)
{
    MediaEngine::Job job;
    job.audio = MediaEngine::Stream::Encode;
    switch (format) {
    case Format::M4A:
        job.container = QStringLiteral("ipod");
        job.audioCodec = QStringLiteral("aac");
        job.faststart = true;
        break;
    case Format::WAV:
        job.container = QStringLiteral("wav");
        job.audioCodec = QStringLiteral("pcm_s16le");
        break;
    case Format::AIFF:
        job.container = QStringLiteral("aiff");
        job.audioCodec = QStringLiteral("pcm_s16be");
        break;
    }
    return job;
}

} // namespace

QString raw(Format format)
{
    switch (format) {
    case Format::M4A: return QStringLiteral("M4A");
    case Format::WAV: return QStringLiteral("WAV");
    case Format::AIFF: return QStringLiteral("AIFF");
    }
    return {};
}

// Matching is exact, so "m4a" gives nothing. A new format must be added to this list as well as to
// raw() and jobFor().
std::optional<Format> formatFromRaw(const QString& text)
{
    for (Format f : {Format::M4A, Format::WAV, Format::AIFF})
        if (raw(f) == text)
            return f;
    return std::nullopt;
}

bool isAudio(const QString& path) { return FileKind::isAudio(path); }

Result<QString> convert(const QString& path, Format format, const Progress& progress)
{
    // A song.WAV converted to WAV gets the suffix "converted"; a song.mp3 gets an empty one, as
    // its extension changes anyway.
    const bool same = QFileInfo(path).suffix().toLower() == raw(format).toLower();
    return MediaExport::toOutput(path, same ? QStringLiteral("converted") : QString(), raw(format).toLower(), jobFor(format),
                                 progress);
}

Result<QString> trim(const QString& path, double start, double end, const Progress& progress)
{
    const double d = VideoOps::duration(path);
    const double s = std::max(0.0, std::min(start, d));
    // An end before the start is moved to 0.1 s after it, then capped at the duration: 5 to 3 in a
    // 60 s file becomes 5 to 5.1.
    const double e = std::min(std::max(end, s + 0.1), d);
    MediaEngine::Job job = jobFor(Format::M4A);
    job.start = s;
    job.end = e;
    const QString suffix = RangePickerFormat::label(s) + QStringLiteral("–") + RangePickerFormat::label(e);
    return MediaExport::toOutput(path, suffix, QStringLiteral("m4a"), job, progress);
}

} // namespace AudioOps
