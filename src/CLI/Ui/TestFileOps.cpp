/*
 * Runs the file operations on real inputs and prints a ✓ or ✗ line for the results, so one failing
 * step does not stop the independent ones after it. Image and PDF steps run on the main thread;
 * media steps run on a pool thread while the main thread keeps an event loop turning, because they
 * call back into it. Pictures of the file-action views come last, when a render folder is given.
 * The operations write real output files, and nothing here removes them.
 */
#include "CLI/Ui/TestFileOps.h"

#include "Actions/AudioOps.h"
#include "Actions/Engines/MediaEngine.h"
#include "Actions/FileActions.h"
#include "Actions/FileOps.h"
#include "Actions/MediaExport.h"
#include "Actions/OutputClaim.h"
#include "Actions/VideoOps.h"
#include "CLI/Ui/Snapshot.h"
#include "Notch/DropTarget.h"
#include "Notch/NotchModel.h"
#include "Support/Defaults.h"
#include "Support/Fmt.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent>

#include <atomic>
#include <charconv>
#include <cmath>

namespace BraskCLI {

namespace {

using A = FileAction::Action;

// The last path component only, which keeps the printed lines free of the folders the inputs came
// from.
QString name(const QString& path) { return QFileInfo(path).fileName(); }
QString sized(const QString& path) { return name(path) + QStringLiteral(" (") + Fmt::bytes(FileOps::fileSize(path)) + ')'; }

// Prints the raw action names in quotes and brackets, as in ["convert", "gif"]; an empty list
// gives [].
QString list(const QList<A>& actions)
{
    QStringList raw;
    for (const A a : actions)
        raw << '"' + FileAction::raw(a) + '"';
    return '[' + raw.join(QStringLiteral(", ")) + ']';
}

// The error as a program would print the value: its type and its field.
QString diagnostic(const Failure& failure)
{
    return QStringLiteral("Failure(message: \"%1\")").arg(failure.message);
}

// Turns a result that is either one path or a list of paths into a list, so that show can print
// both kinds with the same loop.
template <typename T>
QStringList made(const T& value)
{
    if constexpr (std::is_same_v<T, QStringList>)
        return value;
    else
        return {value};
}

// Prints the outcome and returns nothing: a caller that needs the value, or has to stop on
// failure, must test the result itself.
template <typename T>
void show(const QString& label, const Result<T>& result)
{
    if (!result) {
        print(QStringLiteral("✗ %1: %2").arg(label, result.error().message));
        return;
    }
    QStringList files;
    for (const QString& f : made(*result))
        files << sized(f);
    print(QStringLiteral("✓ %1: %2").arg(label, files.join(QStringLiteral(", "))));
}

// The shortest text that reads back as the same double, always with a fraction ("10.0").
QString shortest(double value)
{
    char buffer[64];
    // to_chars writes no terminating zero, so the text's length has to come from the end pointer.
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    QString text = QString::fromLatin1(buffer, end - buffer);
    // A whole number such as 12 comes out as "12" and gets ".0"; 12.5 is left alone. The letter
    // tests keep the suffix off exponents ("1e+30") and off "inf" and "nan".
    if (ec == std::errc() && !text.contains('.') && !text.contains('e') && !text.contains('n') && !text.contains('i'))
        text += QStringLiteral(".0");
    return text;
}

// Loads the image before claiming an output name, so an unreadable input claims nothing. After the
// claim, a failed write ends in failed() and a good one in keep(), whose value is the result.
Result<QString> writeCopy(const QString& path, FileOps::ImageFormat format, double quality)
{
    auto image = FileOps::loadImage(path);
    if (!image)
        return std::unexpected(image.error());
    // Converting to the format the source already has adds "converted" to the name, since the
    // extension alone would not tell the copy from its source.
    const QString suffix = FileOps::sourceFormat(path) == format ? QStringLiteral("converted") : QString();
    OutputClaim out(FileOps::output(path, suffix, FileOps::extension(format)));
    if (auto written = FileOps::write(*image, out.path(), format, quality); !written)
        return out.failed(written.error());
    return out.keep();
}

// Callers give either a scale or a maximum width and leave the other empty. The copy stays in the
// source's format.
Result<QString> resizedCopy(const QString& path, std::optional<double> scale, std::optional<int> maxWidth)
{
    auto image = FileOps::loadImage(path);
    if (!image)
        return std::unexpected(image.error());
    const QImage small = FileOps::resized(*image, std::nullopt, scale, maxWidth);
    const FileOps::ImageFormat format = FileOps::sourceFormat(path);
    // The name carries the size of the resized image, not the requested one, so the resize has to
    // come before the claim.
    OutputClaim out(FileOps::output(path, QStringLiteral("%1×%2").arg(small.width()).arg(small.height()),
                                    FileOps::extension(format)));
    if (auto written = FileOps::write(small, out.path(), format, 0.9); !written)
        return out.failed(written.error());
    return out.keep();
}

// The first three seconds as a looping GIF through the media engine, which removes only what it
// made when it fails; the claimed name goes with it.
Result<QString> gif(const QString& video)
{
    MediaEngine* engine = MediaExport::engine();
    // Without a media engine this step is reported as an ordinary failure and the steps after it
    // still run.
    if (!engine)
        return ::fail(QStringLiteral("Couldn't create the GIF."));
    const double d = VideoOps::duration(video);
    const double span = std::min(d, 3.0);
    // The third value is the frame count at 15 per second, rounded down but at least 2: a 12 s
    // clip is cut to 3 s and gives 45, a 1.5 s clip gives 22, and a 0.1 s clip is raised from 1 to
    // 2.
    const MediaEngine::GifJob job{0, 15, std::max(2, int(std::floor(span * 15))), 480, 1920};
    OutputClaim out(FileOps::output(video, QString(), QStringLiteral("gif")));
    if (out.path().isEmpty())
        return ::fail(QStringLiteral("Couldn't create the GIF."));
    if (auto written = engine->gif(video, out.path(), job, {}); !written)
        return ::fail(QStringLiteral("Couldn't write the GIF."));
    return out.keep();
}

// The first input goes through conversion, halving, text recognition and background removal; the
// second through the width limit and compression. Both may be the same file.
void imageSteps(const QString& first, const QString& second)
{
    show(QStringLiteral("convert → JPG"), writeCopy(first, FileOps::ImageFormat::Jpeg, 0.8));
    show(QStringLiteral("convert → HEIC"), writeCopy(first, FileOps::ImageFormat::Heic, 0.8));
    show(QStringLiteral("resize 50%"), resizedCopy(first, 0.5, std::nullopt));
    show(QStringLiteral("resize max 1080"), resizedCopy(second, std::nullopt, 1080));
    show(QStringLiteral("compress"), FileOps::compress(second, 0.7, 3000));

    auto image = FileOps::loadImage(first);
    // A load error is carried into the same result type as the recognition, so the branch below
    // reports either failure alike.
    auto text = image ? FileOps::recognizeText(*image) : Result<QString>(std::unexpected(image.error()));
    if (text) {
        // Blank lines are dropped before the first four are taken, so "a", an empty line and "b"
        // print as "a | b".
        QStringList lines = text->split('\n', Qt::SkipEmptyParts);
        print(QStringLiteral("✓ OCR: ") + lines.mid(0, 4).join(QStringLiteral(" | ")));
    } else {
        print(QStringLiteral("✗ OCR: ") + diagnostic(text.error()));
    }
    show(QStringLiteral("remove background"), FileOps::removeBackground(first));
}

// Merges the inputs into one PDF and runs the remaining steps on it. If the merge fails there is
// nothing to work on, so the answer is empty and the caller skips its line about PDF actions.
std::optional<QString> pdfSteps(const QStringList& inputs, const QString& first)
{
    const auto sample = FileOps::merge(inputs, QStringLiteral("Test combined"));
    show(QStringLiteral("make PDF"), sample);
    if (!sample)
        return std::nullopt;
    // A page count that can't be read prints as 0.
    print(QStringLiteral("  pages: %1").arg(FileOps::pageCount(*sample).value_or(0)));
    show(QStringLiteral("merge PDF + image"), FileOps::merge({*sample, first}, QStringLiteral("Test merged")));
    show(QStringLiteral("extract 2"), FileOps::extract(*sample, QStringLiteral("2"), false));
    show(QStringLiteral("split"), FileOps::extract(*sample, QString(), true));
    show(QStringLiteral("rotate"), FileOps::rotate(*sample, 90));
    show(QStringLiteral("to images"), FileOps::pdfToImages(*sample, 2));
    show(QStringLiteral("compress PDF"), FileOps::compressPDF(*sample));
    const auto text = FileOps::pdfText(*sample);
    // The text is shortened before its line breaks become " | ", so the separators don't count
    // towards the 80.
    if (text)
        print(QStringLiteral("✓ PDF text (OCR fallback): ") + Fmt::prefix(*text, 80).replace('\n', QStringLiteral(" | ")));
    else
        print(QStringLiteral("✗ PDF text: ") + diagnostic(text.error()));
    return *sample;
}

// On the background task; the audio actions are asked for on the main thread.
void mediaSteps(const QString& video)
{
    print(QStringLiteral("  duration %1 s, audio %2")
              .arg(shortest(VideoOps::duration(video)), VideoOps::hasAudio(video) ? QStringLiteral("true") : QStringLiteral("false")));
    show(QStringLiteral("compress balanced"), VideoOps::compress(video, VideoOps::Compression::Balanced));
    show(QStringLiteral("compress light (HEVC)"), VideoOps::compress(video, VideoOps::Compression::Light));
    show(QStringLiteral("to MP4"), VideoOps::toMP4(video));
    show(QStringLiteral("trim 2–5 s"), VideoOps::trim(video, 2, 5));
    show(QStringLiteral("GIF 0–3 s"), gif(video));
    show(QStringLiteral("extract audio"), VideoOps::extractAudio(video));
    show(QStringLiteral("mute"), VideoOps::mute(video));
    show(QStringLiteral("frame at 4 s"), VideoOps::frame(video, 4));
    const QImage thumb = VideoOps::thumbnail(video, 80);
    // A null image means there was no thumbnail, and prints "none" instead of a size.
    print(QStringLiteral("  thumbnail: ") + (thumb.isNull() ? QStringLiteral("none") : QStringLiteral("%1×%2").arg(thumb.width()).arg(thumb.height())));
    // Extracts the audio once more, this time keeping the path as input for the audio steps;
    // without it they are skipped.
    const auto sample = VideoOps::extractAudio(video);
    if (!sample)
        return;
    QString actions;
    // The blocking call holds this thread until the main thread has run the lambda, which is why
    // it may capture locals by reference. It needs a running event loop there, and would deadlock
    // if mediaSteps itself ran on the main thread.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&] { actions = list(FileActions::actions({*sample})); }, Qt::BlockingQueuedConnection);
    print(QStringLiteral("actions(audio) = ") + actions);
    show(QStringLiteral("audio → WAV"), AudioOps::convert(*sample, AudioOps::Format::WAV));
    show(QStringLiteral("audio → AIFF"), AudioOps::convert(*sample, AudioOps::Format::AIFF));
    show(QStringLiteral("audio → M4A"), AudioOps::convert(*sample, AudioOps::Format::M4A));
    const double d = VideoOps::duration(*sample);
    // Fits the range to the clip: 10 s of audio is trimmed from 1 to 4, and 2.5 s from 1 to 2.5.
    const double start = std::max(0.0, std::min(d, 1.0));
    show(QStringLiteral("audio trim 1–4 s"), AudioOps::trim(*sample, start, std::min(std::max(start + 0.1, 4.0), d)));
}

// Wraps a view for the frame that snap draws: the view's URL and its initial properties travel as
// properties of the frame. The stores are bare pointers, so they must outlive the render.
OffscreenRenderer::Options framed(const QString& view, const QVariantMap& properties, QList<OffscreenRenderer::Singleton> stores)
{
    OffscreenRenderer::Options options;
    options.properties = {{QStringLiteral("view"), OffscreenRenderer::view(view)}, {QStringLiteral("initial"), properties}};
    options.singletons = std::move(stores);
    options.settleMs = 700;
    return options;
}

// The file name brings its own leading slash. Pictures are written quietly and the answer is
// ignored, so a failed one is reported but the next is still tried.
void snap(const QString& folder, const QString& file, const OffscreenRenderer::Options& options)
{
    snapshot(OffscreenRenderer::view(QStringLiteral("Actions/RenderFrame")), QSize(656, 222), options, folder + file, true);
}

// Draws the grid of actions offered for one input, with the named action marked as hovered. Model,
// drop target and store are new for each picture, so no state carries over.
void renderGrid(const QString& folder, const QString& file, const QString& input, const QString& summary, const QString& hovered)
{
    NotchModel model{Defaults::shared()};
    DropTarget drop(model);
    drop.setHovering(hovered);
    FileActions store;
    QStringList raw;
    for (const A a : FileActions::actions({input}))
        raw << FileAction::raw(a);
    snap(folder, file,
         framed(QStringLiteral("Actions/DropActionsGrid"), {{QStringLiteral("actions"), raw}, {QStringLiteral("summary"), summary}},
                {&model, &drop, &store}));
}

// The store comes from the caller, because its state decides what the panel shows; it is drawn as
// it stands at the call.
void renderPanel(const QString& folder, const QString& file, FileActions& store)
{
    NotchModel model{Defaults::shared()};
    DropTarget drop(model);
    snap(folder, file, framed(QStringLiteral("Actions/FileActionPanel"), {}, {&model, &drop, &store}));
}

// One store goes through the convert panel and then the finished state, so the order of these
// pictures matters. The clip's panel uses a store of its own.
void renderSteps(const QString& folder, const QStringList& inputs, const std::optional<QString>& video)
{
    renderGrid(folder, QStringLiteral("/grid.png"), inputs.front(), QStringLiteral("1 image"), QStringLiteral("compress"));

    FileActions store;
    store.start(A::Convert, inputs);
    renderPanel(folder, QStringLiteral("/panel.png"), store);

    QStringList copies;
    // At most two inputs are converted, giving the finished panel real files to show; a failed
    // copy is reported and left out.
    for (const QString& input : inputs.mid(0, 2)) {
        const auto copy = writeCopy(input, FileOps::ImageFormat::Jpeg, 0.8);
        if (copy)
            copies << *copy;
        else
            print(QStringLiteral("✗ done.png: ") + copy.error().message);
    }
    // The sizes in this summary are fixed sample text, not measured from the copies.
    store.showFinished(copies, std::nullopt, QStringLiteral("3.3 MB → 260 KB · 92% smaller"));
    renderPanel(folder, QStringLiteral("/done.png"), store);

    if (video) {
        FileActions clip;
        clip.start(A::Gif, {*video});
        // Waits for the runs that start() began and then delivers events queued for this thread,
        // before the options are read and replaced.
        clip.waitForRuns();
        QCoreApplication::processEvents();
        FileActions::Options o = clip.options();
        // A fixed length of 12 with the range 2 to 6.5 keeps these values the same whatever clip
        // is given.
        o.videoDuration = 12;
        o.rangeStart = 2;
        o.rangeEnd = 6.5;
        clip.setOptions(o);
        renderPanel(folder, QStringLiteral("/gif.png"), clip);
        renderGrid(folder, QStringLiteral("/vgrid.png"), *video, QStringLiteral("1 video"), QStringLiteral("gif"));
    }
    print(QStringLiteral("rendered to ") + folder);
}

} // namespace

// Answers 2 when fewer than two files are named and 0 otherwise, even if steps failed: the outcome
// is in the printed lines, not in the exit code.
int testFileOps(const Args& args)
{
    if (args.positional.size() < 2) {
        BraskCLI::fail(QStringLiteral("Usage: brask _test-fileops A.png B.png"));
        return 2;
    }
    QStringList inputs;
    for (const QString& word : args.positional)
        inputs << QFileInfo(word).absoluteFilePath();
    const QString first = inputs[0], second = inputs[1];
    QStringList listed;
    for (const QString& input : inputs)
        listed << sized(input);
    print(QStringLiteral("in: ") + listed.join(QStringLiteral(", ")));

    imageSteps(first, second);
    const std::optional<QString> pdf = pdfSteps(inputs, first);

    const std::optional<QString> video = args.option(QStringLiteral("video")) ? std::optional(QFileInfo(*args.option(QStringLiteral("video"))).absoluteFilePath())
                                                                              : std::nullopt;
    if (video) {
        print(QStringLiteral("video: ") + sized(*video));
        print(QStringLiteral("actions(video) = ") + list(FileActions::actions({*video})));
        // Set on the pool thread and read on the main one, hence atomic.
        std::atomic<bool> finished = false;
        QThreadPool pool;
        pool.start([&] {
            mediaSteps(*video);
            finished = true;
        });
        // The main loop keeps turning: the task asks it for the audio actions.
        while (!finished) {
            // Each turn handles events for 50 ms, including the blocking call from mediaSteps, and
            // then looks at the flag again.
            QEventLoop loop;
            QTimer::singleShot(50, &loop, &QEventLoop::quit);
            loop.exec();
        }
        // The flag is set inside the task, so the task may still be returning when the loop ends.
        pool.waitForDone();
    }

    QStringList indexes;
    for (const int i : FileOps::pages(QStringLiteral("1-3, 5"), 6))
        indexes << QString::number(i);
    print(QStringLiteral("pages(\"1-3, 5\", 6) = [") + indexes.join(QStringLiteral(", ")) + ']');
    print(QStringLiteral("actions(png) = ") + list(FileActions::actions({first})));
    print(QStringLiteral("actions(2 png) = ") + list(FileActions::actions(inputs)));
    if (pdf)
        print(QStringLiteral("actions(pdf) = ") + list(FileActions::actions({*pdf})));

    if (const auto folder = args.option(QStringLiteral("render")))
        renderSteps(*folder, inputs, video);
    return 0;
}

} // namespace BraskCLI
