/*
 * Carries out one run from a snapshot and reports the files made, the text read and the failures
 * as a FileActionOutput. perform() picks one of three helpers for each action: eachSkipping() goes
 * on past a failed file, eachText() gives up at the first failure, and once() wraps a single call
 * that covers the whole run. Failures become messages in the skipped list rather than an error of
 * the run itself. note() later turns the finished output into one line for the results view. The
 * snapshot is only read, so the caller may change its own options meanwhile.
 */
#include "Actions/FileActionWork.h"

#include "Actions/Engines/MediaEngine.h"
#include "Actions/OutputClaim.h"
#include "Support/Fmt.h"
#include "Support/Log.h"

#include <QFileInfo>

#include <cmath>

namespace FileActionWork {

namespace {

using A = FileAction::Action;

// Gives single-path and multi-path results the same shape, so the helpers can handle both. It
// reads the value without a check, so callers test the result first.
template <typename T>
QStringList asList(const Result<T>& result)
{
    if constexpr (std::is_same_v<T, QStringList>)
        return *result;
    else
        return {*result};
}

// A per-file failure always says which file it was about: the engines' own sentences ("Export
// failed: …", "Text recognition failed.") don't know it.
QString naming(const QString& message, const QString& file)
{
    // "Text recognition failed." for a.png becomes "Text recognition failed (a.png)." The full
    // stop is taken off first so that it ends up behind the name. A message that already holds the
    // name stays as it is.
    const QString name = QFileInfo(file).fileName();
    if (message.contains(name))
        return message;
    QString bare = message;
    if (bare.endsWith(QLatin1Char('.')))
        bare.chop(1);
    return QStringLiteral("%1 (%2).").arg(bare, name);
}

Result<QString> convertOne(const FileActionSnapshot& s, const QString& file)
{
    auto image = FileOps::loadImage(file);
    if (!image)
        return std::unexpected(image.error());
    // When the format changes, the new extension tells the copy from its source; when it stays the
    // same, the suffix has to do that.
    const QString suffix = s.format == FileOps::sourceFormat(file) ? QStringLiteral("converted") : QString();
    OutputClaim out(FileOps::output(file, suffix, FileOps::extension(s.format)));
    // Once an output path is claimed, both ways out go through the claim: failed() with the error
    // or keep() with the finished path.
    if (auto written = FileOps::write(*image, out.path(), s.format, s.quality); !written)
        return out.failed(written.error());
    return out.keep();
}

Result<QString> resizeOne(const FileActionSnapshot& s, const QString& file)
{
    auto image = FileOps::loadImage(file);
    if (!image)
        return std::unexpected(image.error());
    // Mode 0 passes a scale, so 50 percent becomes 0.5, and mode 1 passes a width limit. Only one
    // of the two is ever set, and another mode would set neither.
    const QImage small = FileOps::resized(*image, std::nullopt,
                                          s.resizeMode == 0 ? std::optional<double>(s.resizePercent / 100) : std::nullopt,
                                          s.resizeMode == 1 ? std::optional<int>(s.resizeWidth) : std::nullopt);
    const FileOps::ImageFormat format = FileOps::sourceFormat(file);
    // The name carries the size that came out, not the one asked for, so it is built after the
    // resize.
    const QString suffix = QStringLiteral("%1×%2").arg(small.width()).arg(small.height());
    OutputClaim out(FileOps::output(file, suffix, FileOps::extension(format)));
    // The source format is kept and the quality is fixed at 0.9; the snapshot's quality applies to
    // Convert alone.
    if (auto written = FileOps::write(small, out.path(), format, 0.9); !written)
        return out.failed(written.error());
    return out.keep();
}

// One file after another; a failed file is skipped with its message.
template <typename Step>
void eachSkipping(const QStringList& files, FileActionOutput& out, const std::function<void(double)>& progress,
                  bool perFileProgress, Step step)
{
    // A double, so the divisions below give fractions, and at least 1, so an empty list can't
    // divide by zero.
    const double n = std::max<qsizetype>(1, files.size());
    for (qsizetype i = 0; i < files.size(); ++i) {
        // A step's own progress is scaled into its file's share of the bar: with 4 files, the
        // second one half done gives (1 + 0.5) / 4 = 0.375. With perFileProgress the step's
        // reports are ignored and the bar moves once per file.
        auto result = step(files[i], [&](double f) {
            if (!perFileProgress && progress)
                progress((double(i) + std::clamp(f, 0.0, 1.0)) / n);
        });
        if (result)
            out.results << asList(result);
        else
            out.skipped << naming(result.error().message, files[i]);
        // This also runs for a skipped file, so failures don't hold the bar back.
        if (perFileProgress && progress)
            progress(double(i + 1) / n);
    }
}

// One file after another, stopping at the first failure and dropping what came before.
template <typename Step>
void eachText(const QStringList& files, FileActionOutput& out, const std::function<void(double)>& progress, Step step)
{
    QStringList texts;
    const double n = std::max<qsizetype>(1, files.size());
    for (qsizetype i = 0; i < files.size(); ++i) {
        Result<QString> text = step(files[i]);
        if (!text) {
            // out.text stays unset here, so text from earlier files isn't passed off as the whole
            // result.
            out.skipped = {naming(text.error().message, files[i])};
            return;
        }
        // Files without text are left out so that they don't leave blank gaps in the joined text.
        if (!text->isEmpty())
            texts << *text;
        if (progress)
            progress(double(i + 1) / n);
    }
    // The text is set even when it is empty, meaning every file was read but none had text.
    // FileActions::finish() treats that like no text at all.
    out.text = texts.join(QStringLiteral("\n\n"));
}

// The message goes in as it came, without naming(), because a merge is about several files and not
// one.
template <typename T>
void once(const Result<T>& result, FileActionOutput& out)
{
    if (result)
        out.results = asList(result);
    else
        out.skipped = {result.error().message};
}

// Decides whether note() compares sizes. Actions that turn a file into something else, such as
// text, a still frame or a set of pages, are left out.
bool hasSizePart(A action)
{
    switch (action) {
    case A::Convert:
    case A::Resize:
    case A::Compress:
    case A::CompressPDF:
    case A::CompressVideo:
    case A::ToMP4:
    case A::Gif:
    case A::Trim:
    case A::ConvertAudio:
    case A::TrimAudio:
        return true;
    default:
        return false;
    }
}

// The actions that run on the media engine, which keeps the libraries' own messages out of the
// log.
bool onMediaEngine(A action)
{
    switch (action) {
    case A::CompressVideo:
    case A::ToMP4:
    case A::Gif:
    case A::Trim:
    case A::ExtractAudio:
    case A::Mute:
    case A::Frame:
    case A::ConvertAudio:
    case A::TrimAudio:
        return true;
    default:
        return false;
    }
}

} // namespace

Result<QString> makeGif(const QString& path, double rangeStart, double rangeEnd, double width, double fps,
                        const std::function<void(double)>& progress)
{
    // The engine pointer can be null, so it is tested before the first use.
    MediaEngine* media = Engines::media();
    if (!media)
        return fail(QStringLiteral("Couldn't create the GIF."));
    if (!media->probe(path).video)
        return fail(QStringLiteral("Can't read %1.").arg(FileOps::fileName(path)));
    const double d = VideoOps::duration(path);
    // The range is fitted into the clip: start lies between 0 and d, end is at least 0.2 s later
    // unless the clip ends first, and at most 30 s are used. For a 10 s clip and the range 9.9 to
    // 9.95, start is 9.9, end is 10 and the length is 0.1 s.
    const double start = std::max(0.0, std::min(rangeStart, d));
    const double end = std::min(std::max(rangeEnd, start + 0.2), d);
    const double length = std::min(end - start, 30.0);
    // A frame rate or width that isn't a usable number falls back to the defaults.
    const double rate = std::isfinite(fps) && fps > 0 ? std::min(fps, 100.0) : 15.0;
    const double frames = std::floor(std::max(0.0, length) * rate);
    MediaEngine::GifJob job;
    job.start = start;
    job.fps = rate;
    // A GIF gets at least two frames: 0.1 s at 15 fps gives 1.5, cut to 1 and raised to 2. The
    // finite test comes first because converting NaN or infinity to int is undefined.
    job.frames = std::isfinite(frames) ? std::max(2, int(std::min(frames, 1e6))) : 2;
    job.maxWidth = std::isfinite(width) && width >= 1 ? int(width) : 480;
    // The height limit follows the width, so the default 480 allows up to 1920.
    job.maxHeight = job.maxWidth * 4;
    OutputClaim out(FileOps::output(path, QString(), QStringLiteral("gif")));
    auto written = media->gif(path, out.path(), job, [&](int done, int total) {
        // The total is raised to at least 1, so a total of 0 doesn't divide by zero.
        if (progress)
            progress(double(done) / std::max(1, total));
    });
    if (!written)
        return fail(QStringLiteral("Couldn't create the GIF."));
    // A call that succeeds but reports 0 counts as a failure too, so keep() is reached only after
    // something was written.
    if (*written == 0)
        return fail(QStringLiteral("Couldn't write the GIF."));
    return out.keep();
}

FileActionOutput perform(const FileActionSnapshot& s, const std::function<void(double)>& progress)
{
    FileActionOutput out;
    for (const QString& file : s.files)
        out.inputTotal += FileOps::fileSize(file);
    const QStringList& files = s.files;
    // value(0) gives an empty string for an empty list, where front() would be undefined.
    const QString first = files.value(0);
    // Stands in for an empty progress function in the two trim calls. makeGif() gets the function
    // as it is because it checks before calling.
    const auto none = [](double) {};
    switch (s.action) {
    case A::Convert:
        // Image and PDF steps take no progress callback, so the bar moves once per finished file.
        // The video and audio steps below pass theirs on.
        eachSkipping(files, out, progress, true, [&](const QString& f, auto) { return convertOne(s, f); });
        break;
    case A::Resize:
        eachSkipping(files, out, progress, true, [&](const QString& f, auto) { return resizeOne(s, f); });
        break;
    case A::Compress:
        eachSkipping(files, out, progress, true,
                     [&](const QString& f, auto) { return FileOps::compress(f, s.compressQuality, s.compressMaxSide); });
        break;
    case A::CompressPDF:
        eachSkipping(files, out, progress, true, [&](const QString& f, auto) { return FileOps::compressPDF(f); });
        break;
    case A::CompressVideo:
        eachSkipping(files, out, progress, false,
                     [&](const QString& f, auto p) { return VideoOps::compress(f, s.videoLevel, p); });
        break;
    case A::ToMP4:
        eachSkipping(files, out, progress, false, [&](const QString& f, auto p) { return VideoOps::toMP4(f, p); });
        break;
    case A::ExtractAudio:
        eachSkipping(files, out, progress, false, [&](const QString& f, auto p) { return VideoOps::extractAudio(f, p); });
        break;
    case A::Mute:
        eachSkipping(files, out, progress, false, [&](const QString& f, auto p) { return VideoOps::mute(f, p); });
        break;
    case A::ConvertAudio:
        eachSkipping(files, out, progress, false,
                     [&](const QString& f, auto p) { return AudioOps::convert(f, s.audioFormat, p); });
        break;
    case A::Ocr:
        eachText(files, out, progress, [](const QString& f) -> Result<QString> {
            auto image = FileOps::loadImage(f);
            if (!image)
                return std::unexpected(image.error());
            return FileOps::recognizeText(*image);
        });
        break;
    case A::PdfText:
        eachText(files, out, progress, [](const QString& f) { return FileOps::pdfText(f); });
        break;
    case A::RemoveBackground: once(FileOps::removeBackground(first), out); break;
    case A::MakePDF:
    case A::Merge:
        // Both actions join the files in the order they are listed, so any sorting has to happen
        // before the snapshot is taken.
        once(FileOps::merge(files, s.pdfName.isEmpty() ? QStringLiteral("Combined") : s.pdfName), out);
        break;
    case A::Extract: once(FileOps::extract(first, s.pageSpec, s.separatePages), out); break;
    case A::Rotate: once(FileOps::rotate(first, s.rotation), out); break;
    case A::ToImages: once(FileOps::pdfToImages(first, 2.0), out); break;
    case A::Gif: once(makeGif(first, s.rangeStart, s.rangeEnd, s.gifWidth, s.gifFPS, progress), out); break;
    case A::Trim: once(VideoOps::trim(first, s.rangeStart, s.rangeEnd, progress ? progress : none), out); break;
    case A::Frame: once(VideoOps::frame(first, s.rangeStart), out); break;
    case A::TrimAudio: once(AudioOps::trim(first, s.rangeStart, s.rangeEnd, progress ? progress : none), out); break;
    // FileActions::start() answers these two with a signal and makes no job for them, so there is
    // no work here.
    case A::Edit:
    case A::Shelf:
        break;
    }
    // In their place, one line of ours for each file such an action failed on.
    if (onMediaEngine(s.action))
        for (const QString& why : std::as_const(out.skipped))
            Log::line(FileAction::title(s.action) + QStringLiteral(": ") + why);
    // The results are measured last, once they are all written.
    for (const QString& file : out.results)
        out.outputTotal += FileOps::fileSize(file);
    return out;
}

QString note(FileAction::Action action, const FileActionOutput& output)
{
    QStringList parts;
    // Both totals must be above zero, which also protects the division below.
    if (hasSizePart(action) && output.inputTotal > 0 && output.outputTotal > 0 && !output.results.isEmpty()) {
        QString size = Fmt::bytes(output.inputTotal) + QStringLiteral(" → ") + Fmt::bytes(output.outputTotal);
        // 4 MB to 3 MB gives 25. The fraction is cut, so a saving under one percent shows no
        // percentage, and neither does a result that grew, whose value is negative.
        const int percent = int((1.0 - double(output.outputTotal) / double(output.inputTotal)) * 100);
        if (percent > 0)
            size += QStringLiteral(" · %1% smaller").arg(percent);
        parts << size;
    }
    if (!output.skipped.isEmpty())
        parts << QStringLiteral("%1 skipped: %2").arg(output.skipped.size()).arg(output.skipped.front());
    return parts.join(QStringLiteral(" · "));
}

} // namespace FileActionWork
