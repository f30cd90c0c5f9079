/*
 * Recomputes from a finished job's options and source files what its run should have made, and
 * compares that with what MadeFiles reads from the made files. judge() wraps the job in a Run,
 * walks rows() to the first row that names the action and takes the run, and hands it two lists to
 * append to: what was asked, and what is wrong. A judge adds to the first whether or not the files
 * comply, so an empty second list means it found no mismatch. The judges for clips, GIFs, frames
 * and sounds start from clipOf(), which settles the range and the frames' greys before anything is
 * compared.
 */
#pragma once

// What a file action's options asked of the files its run made, read from the files themselves
// (MadeFiles.h), one row a kind of action: the pictures' sizes and quality, a PDF's name and
// pages, the pages taken out or turned, a video's level, a clip's range. Each row says what each
// option asked, as the report says it, and what the files show instead.

#include "MadeFiles.h"

#include <QFileInfo>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <cmath>

namespace JobJudges {

using namespace MadeFiles;

// One line of the report: option quotes the control and its value, rule spells out the expectation
// with the numbers worked out for these very files.
struct Asked {
    QString option;
    QString rule;
};

// A finished job, as its judges read it.
struct Run {
    // The job's JSON, with its options as top-level keys beside "action" and "files".
    QJsonObject job;
    // Paths of the files made. Their order matters: pagesTaken() and pagePictures() compare them
    // position by position.
    QStringList results;
    QString action;
    QStringList files;
    // The first source file, or an empty string for a job without files; judge() sets it after the
    // rest, since it is read from files.
    QString first;

    // A key the job lacks gives an undefined value, which the judges' conversions read as 0, false
    // or an empty string.
    QJsonValue option(const char* key) const { return job.value(QLatin1String(key)); }
};

inline QString fileName(const QString& file) { return QFileInfo(file).fileName(); }
// Takes a QSize as well, by Qt's implicit conversion. Rounding to whole units matters beyond the
// wording, as some judges compare these texts: 595.28 and 595.3 points both read 595.
inline QString sizeText(QSizeF s) { return QStringLiteral("%1×%2").arg(qRound(s.width())).arg(qRound(s.height())); }
inline QString seconds(double s) { return QString::number(s, 'f', 1) + QStringLiteral(" s"); }

// The paper's pages differ in width, so each page made tells which it is.
inline QString widths(const QList<PdfPage>& pages)
{
    // Rounded to whole points, so pages are told apart only if their widths still differ after
    // rounding.
    QStringList out;
    for (const PdfPage& page : pages)
        out << QString::number(qRound(page.size.width()));
    return out.join(QStringLiteral(", "));
}

// The range of a clip or a sound as the run takes it: an end not after the start is the file's
// end, and each action keeps it within the file in its own way. Each of the clip's frames is a
// grey of its own: a frame made tells which it is.
struct Clip {
    Media source;
    // In seconds: d is the source's length, from the start as typed, and start and end the range
    // after it is fitted into the file.
    double d = 0, from = 0, start = 0, end = 0;
    QString range; // the fields as the report names them
    QList<int> greys; // each frame's, first to last
    // The first file made, an empty string when the run made none.
    QString made;

    // The index of the frame on show at t seconds, or -1 without greys or a length. With 50 greys
    // over 5 s, t = 1.2 gives frame 12. The 1e-6 lifts products that floating point leaves just
    // under a whole number, such as 0.29 × 100, which would otherwise floor to the frame before.
    // At t = d the cap gives the last frame.
    int frameAt(double t) const { return greys.isEmpty() || d <= 0 ? -1 : std::min(int(greys.size()) - 1, int(std::floor(t * greys.size() / d + 1e-6))); }
    int frameOf(int grey) const
    {
        // The nearest grey within 8 wins, and the earlier frame wins a tie; -1 means none is that
        // near. With greys 10, 20 and 30, a grey of 24 gives index 1: 10 is too far off, and 30 is
        // within 8 but no nearer than 20. The tolerance absorbs the small shifts of encoding.
        int best = -1;
        for (int i = 0; i < greys.size(); ++i)
            if (std::abs(greys.at(i) - grey) <= 8 && (best < 0 || std::abs(greys.at(i) - grey) < std::abs(greys.at(best) - grey)))
                best = i;
        return best;
    }
    // The reverse of frameAt(), for the report: frame 12 of 50 over 5 s reads "1.2 s". A negative
    // index returns before the division, so an empty list of greys isn't divided by.
    QString shownAt(int index) const { return index < 0 ? QStringLiteral("none of the clip's") : QStringLiteral("the clip's at %1").arg(seconds(index * d / greys.size())); }
};

inline Clip clipOf(const Run& r)
{
    // A source that can't be read leaves a default Media rather than stopping the judge.
    Clip k;
    k.source = media(r.first).value_or(Media{});
    k.d = k.source.duration;
    k.from = r.option("rangeStart").toDouble();
    // "From" 2 with "To" 0 on a 5 s clip runs to 5.
    const double to = r.option("rangeEnd").toDouble() > k.from ? r.option("rangeEnd").toDouble() : k.d;
    k.start = std::clamp(k.from, 0.0, k.d);
    // A GIF lasts at least 0.2 s and other ranges 0.1 s, but the file's end is applied last and
    // wins: 1 to 1.05 becomes 1 to 1.2 for a GIF, while a start at 4.95 of 5 s leaves just 0.05 s.
    k.end = r.action == QLatin1String("gif") ? std::min(std::max(to, k.start + 0.2), k.d) : std::min(std::max(to, k.start + 0.1), k.d);
    // The fields as typed, not the fitted range, so the report matches what the user sees.
    k.range = QStringLiteral("\"From\" %1 › \"To\" %2").arg(seconds(k.from), seconds(r.option("rangeEnd").toDouble()));
    // A sound has no frames to read greys from.
    k.greys = r.action == QLatin1String("trimAudio") ? QList<int>() : frameGreys(r.first);
    k.made = r.results.value(0);
    return k;
}

using Verdicts = std::pair<QList<Asked>, QStringList>;

// Each picture made from its own source: its size, and a JPEG's quality.
inline void pictures(const Run& r, QList<Asked>& asked, QStringList& wrong)
{
    // Each picture made from its own source: its size, and a JPEG's quality.
    static const int maxSide[3] = {0, 3000, 2000}, levelQuality[3] = {85, 70, 50};
    // Shares its index with maxSide and levelQuality: level 1 is "Balanced", 3000 px and quality
    // 70.
    static const char* levels[3] = {"Light", "Balanced", "Smallest"};
    // Clamped because it indexes the three tables.
    const int level = std::clamp(r.option("compressLevel").toInt(), 0, 2);
    const bool byPercent = r.option("resizeMode").toInt() == 0;
    // The size expected of a picture of size s. "Smallest" turns 4000×3000 into 2000×1500 by a
    // factor of 0.5; a max width of 800 turns 1000×333 into 800×266. A conversion, or a picture
    // already within the limit, keeps a factor of 1.
    const auto sized = [&](QSize s) {
        double factor = 1;
        if (r.action == QLatin1String("resize") && byPercent)
            factor = r.option("resizePercent").toDouble() / 100;
        else if (r.action == QLatin1String("resize") && r.option("resizeWidth").toInt() < s.width())
            factor = r.option("resizeWidth").toDouble() / s.width();
        else if (r.action == QLatin1String("compress") && maxSide[level] > 0 && maxSide[level] < std::max(s.width(), s.height()))
            factor = double(maxSide[level]) / std::max(s.width(), s.height());
        // Sides are cut to whole pixels, not rounded, and stay at least 1. A factor of 0.999 or
        // more leaves the size as it is, so a percentage above 100 expects no enlargement.
        return factor >= 0.999 ? s : QSize(std::max(1, int(factor * s.width())), std::max(1, int(factor * s.height())));
    };
    // 0 means that quality isn't judged, as for a resize. A conversion holds it as a fraction,
    // rounded because 0.29 × 100 falls just short of 29 in floating point and would truncate to
    // 28.
    const int quality = r.action == QLatin1String("compress") ? levelQuality[level]
        : r.action == QLatin1String("convert")                ? int(std::lround(r.option("quality").toDouble() * 100))
                                                              : 0;
    QStringList sizes;
    for (const QString& file : r.files)
        sizes << fileName(file) + QLatin1Char(' ') + sizeText(pictureSize(file)) + QStringLiteral(" → ") + sizeText(sized(pictureSize(file)));
    // The last branch is the conversion, which reaches this judge only for JPG, by its row in
    // rows().
    if (r.action == QLatin1String("resize"))
        asked << Asked{byPercent ? QStringLiteral("\"Percent\" › \"%1%\"").arg(r.option("resizePercent").toDouble())
                                 : QStringLiteral("\"Max width\" › \"%1\"").arg(r.option("resizeWidth").toInt()),
                       (byPercent ? QStringLiteral("each picture %1% of its size").arg(r.option("resizePercent").toDouble())
                                  : QStringLiteral("each picture at most %1 px wide, never enlarged").arg(r.option("resizeWidth").toInt()))
                           + QStringLiteral(", read by QImageReader: ") + sizes.join(QStringLiteral(", "))};
    else if (r.action == QLatin1String("compress"))
        asked << Asked{QStringLiteral("\"%1\"").arg(QLatin1String(levels[level])),
                       QStringLiteral("each picture a JPEG of quality %1% by its quantisation table, %2 by QImageReader: %3")
                           .arg(quality)
                           .arg(maxSide[level] ? QStringLiteral("no side over %1 px").arg(maxSide[level]) : QStringLiteral("at its full size"),
                                sizes.join(QStringLiteral(", ")))};
    else
        asked << Asked{QStringLiteral("the \"Quality\" slider at %1%").arg(int(r.option("quality").toDouble() * 100)),
                       QStringLiteral("each picture a JPEG of quality %1%, by its quantisation table").arg(quality)};
    // A made file is traced to its source by name, either the same base name or one with a
    // numbered suffix: "photo (1)" belongs to "photo". The first source that fits is taken.
    for (const QString& made : r.results) {
        const QString base = QFileInfo(made).completeBaseName();
        const auto source = std::find_if(r.files.begin(), r.files.end(), [&](const QString& f) {
            const QString b = QFileInfo(f).completeBaseName();
            return base == b || base.startsWith(b + QStringLiteral(" ("));
        });
        // Without a source there is no size to expect, so the rest is skipped for this file.
        if (source == r.files.end()) {
            wrong << QStringLiteral("the walk can't tell which picture %1 was made from").arg(fileName(made));
            continue;
        }
        // A conversion's size is left out of the comparison.
        if (const QSize got = pictureSize(made), want = sized(pictureSize(*source)); got != want && r.action != QLatin1String("convert"))
            wrong << QStringLiteral("%1 is %2, not %3").arg(fileName(made), sizeText(got), sizeText(want));
        // Quality is compared through the sum of the luma quantisation table, the file's against
        // the one for the quality asked. A negative sum is reported as no JPEG; jpegQuality() only
        // words the message.
        if (quality > 0 && lumaTableSum(made) != lumaTableSum(quality))
            wrong << (lumaTableSum(made) < 0 ? QStringLiteral("%1 is no JPEG").arg(fileName(made))
                                             : QStringLiteral("%1 is saved at quality %2%, not %3%").arg(fileName(made)).arg(jpegQuality(made)).arg(quality));
    }
}

// One PDF of the name typed, its pages the files in the order shown.
inline void pdfMade(const Run& r, QList<Asked>& asked, QStringList& wrong)
{
    // One PDF of the name typed, its pages the files in the order shown.
    const QString named = (r.option("pdfName").toString().isEmpty() ? QStringLiteral("Combined") : r.option("pdfName").toString()) + QStringLiteral(".pdf");
    QList<QSizeF> pages;
    QStringList shown;
    // A PDF contributes its own pages, and any other file one page with a point for each pixel: a
    // two-page PDF followed by an 800×600 picture expects three pages, the last 800×600.
    for (const QString& file : r.files) {
        if (file.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
            for (const PdfPage& page : pdfPages(file).value_or(QList<PdfPage>()))
                pages << page.size;
        else
            pages << QSizeF(pictureSize(file));
        shown << fileName(file) + QLatin1Char(' ') + sizeText(pages.last());
    }
    asked << Asked{QStringLiteral("\"Name\""), QStringLiteral("one PDF named “%1”").arg(named)}
          << Asked{QStringLiteral("the files' order"), QStringLiteral("its pages the files in the order shown, a point a pixel, read by qpdf: ") + shown.join(QStringLiteral(", "))};
    // Read only when exactly one file was made, so a wrong count is reported once, without a
    // complaint about pages as well.
    const auto made = r.results.size() == 1 ? pdfPages(r.results.first()) : std::nullopt;
    QStringList got;
    for (const PdfPage& page : made.value_or(QList<PdfPage>()))
        got << sizeText(page.size);
    // Compared as text, so sizes need to agree to the whole point.
    QStringList want;
    for (const QSizeF& size : std::as_const(pages))
        want << sizeText(size);
    if (r.results.size() != 1)
        wrong << QStringLiteral("it made %1 files").arg(r.results.size());
    else if (QFileInfo(r.results.first()).fileName() != named)
        wrong << QStringLiteral("it made %1").arg(QFileInfo(r.results.first()).fileName());
    if (r.results.size() == 1 && got != want)
        wrong << QStringLiteral("its pages are %1, not %2").arg(got.join(QStringLiteral(", ")), want.join(QStringLiteral(", ")));
}

// The pages a page text names, as the walk types it: numbers and ranges, in the order written.
inline void pagesTaken(const Run& r, QList<Asked>& asked, QStringList& wrong)
{
    const QList<PdfPage> source = pdfPages(r.first).value_or(QList<PdfPage>());
    // The pages a page text names, as the walk types it: numbers and ranges, in the
    // order written.
    QList<int> numbers;
    // Order and repeats are kept: "3,1-2" gives 3, 1, 2.
    for (const QString& part : r.option("pageSpec").toString().split(QRegularExpression(QStringLiteral("[, ]")), Qt::SkipEmptyParts)) {
        const QStringList ends = part.split(QLatin1Char('-'), Qt::SkipEmptyParts);
        // A single number is a range of one, as first and last are then the same part. A backward
        // range such as "4-2" gives nothing, and text that isn't a number reads as 0 and is
        // dropped. The check against the page count keeps source.at(n - 1) below within bounds.
        for (int n = ends.value(0).toInt(); ends.size() <= 2 && n <= ends.last().toInt(); ++n)
            if (n >= 1 && n <= source.size())
                numbers << n;
    }
    const bool separate = r.option("separatePages").toBool();
    // One inner list for each file expected. For pages 3, 1, 2 that is [3] [1] [2] with a PDF per
    // page, and [3, 1, 2] otherwise.
    QList<QList<PdfPage>> want;
    QList<PdfPage> picked;
    QStringList named;
    for (const int n : std::as_const(numbers)) {
        named << QString::number(n);
        picked << source.at(n - 1);
        if (separate || want.isEmpty())
            want << QList<PdfPage>();
        want.last() << source.at(n - 1);
    }
    asked << Asked{QStringLiteral("\"Pages\" \"%1\" › \"%2\"").arg(r.option("pageSpec").toString(), separate ? QStringLiteral("A PDF per page") : QStringLiteral("One PDF")),
                   QStringLiteral("pages %1 of %2 %3, in that order, told apart by their widths (%4 pt), read by qpdf")
                       .arg(named.join(QStringLiteral(", ")), fileName(r.first), separate ? QStringLiteral("a PDF each") : QStringLiteral("in one PDF"), widths(picked))};
    // The brackets keep the files' boundaries in the comparison: "[200] [300]" is two files,
    // "[200, 300]" one.
    QStringList got;
    for (const QString& made : r.results)
        got << QStringLiteral("[%1]").arg(widths(pdfPages(made).value_or(QList<PdfPage>())));
    QStringList expected;
    for (const QList<PdfPage>& pages : std::as_const(want))
        expected << QStringLiteral("[%1]").arg(widths(pages));
    if (got != expected)
        wrong << QStringLiteral("the files made hold pages %1 pt wide, not %2").arg(got.join(QLatin1Char(' ')), expected.join(QLatin1Char(' ')));
}

// Every page turned by the turn picked.
inline void pagesTurned(const Run& r, QList<Asked>& asked, QStringList& wrong)
{
    const QList<PdfPage> source = pdfPages(r.first).value_or(QList<PdfPage>());
    const int by = r.option("rotation").toInt();
    // Words the turn for the report; a value other than ±90 is shown as a plain number of degrees.
    const QString turn = by == 90 ? QStringLiteral("90° right") : by == -90 ? QStringLiteral("90° left")
                                                                            : QStringLiteral("%1°").arg(by);
    asked << Asked{QStringLiteral("\"%1\"").arg(turn), QStringLiteral("every page of %1 turned %2 (its /Rotate %3), each the same page, read by qpdf").arg(fileName(r.first), turn).arg((by + 360) % 360)};
    // Any count of files but one leaves this empty, so the report says "none".
    const QList<PdfPage> made = r.results.size() == 1 ? pdfPages(r.results.first()).value_or(QList<PdfPage>()) : QList<PdfPage>();
    QStringList got, want;
    for (const PdfPage& page : made)
        got << QStringLiteral("%1 pt turned %2").arg(qRound(page.size.width())).arg(page.rotation);
    // The turn adds to the one a page already has: 270 turned by 90 becomes 0. Adding 360 before
    // the remainder keeps a left turn from going negative: 0 turned by -90 becomes 270. The width
    // stays as in the source, because the turn is expected in the rotation alone.
    for (const PdfPage& page : source)
        want << QStringLiteral("%1 pt turned %2").arg(qRound(page.size.width())).arg((page.rotation + by + 360) % 360);
    if (r.results.size() != 1 || got != want)
        wrong << QStringLiteral("its pages are %1, not %2").arg(got.isEmpty() ? QStringLiteral("none") : got.join(QStringLiteral(", ")), want.join(QStringLiteral(", ")));
}

// A picture of each page.
inline void pagePictures(const Run& r, QList<Asked>& asked, QStringList& wrong)
{
    const QList<PdfPage> source = pdfPages(r.first).value_or(QList<PdfPage>());
    QStringList got, want;
    for (const QString& made : r.results)
        got << sizeText(pictureSize(made));
    // Twice the size in points, cut to whole pixels: a width of 595.28 gives 1190.
    for (const PdfPage& page : source)
        want << sizeText(QSizeF(int(page.size.width() * 2), int(page.size.height() * 2)));
    asked << Asked{QStringLiteral("its pages"), QStringLiteral("a picture of each page of %1 at twice its size, in page order, read by QImageReader: %2").arg(fileName(r.first), want.join(QStringLiteral(", ")))};
    // Whole lists are compared, so a missing, extra or misplaced picture shows as well as one of
    // the wrong size.
    if (got != want)
        wrong << QStringLiteral("the pictures are %1").arg(got.join(QStringLiteral(", ")));
}

// A video of the level picked: its codec and its size.
inline void videoLevel(const Run& r, QList<Asked>& asked, QStringList& wrong)
{
    static const QHash<QString, std::pair<QString, QSize>> levels{{QStringLiteral("Light"), {QStringLiteral("hevc"), QSize(1920, 1080)}},
                                                                  {QStringLiteral("Balanced"), {QStringLiteral("h264"), QSize(1280, 720)}},
                                                                  {QStringLiteral("Smallest"), {QStringLiteral("h264"), QSize(960, 540)}}};
    const QString level = r.option("videoLevel").toString();
    const auto [codec, box] = levels.value(level);
    const QSize size = media(r.first).value_or(Media{}).size;
    // Bounding the box by the source first prevents enlarging: 640×480 stays as it is under
    // "Balanced". The shape is then kept within what remains, so an upright 1080×1920 is bounded
    // to 1080×720 and fitted to 405×720.
    const QSize fitted = size.scaled(size.boundedTo(box), Qt::KeepAspectRatio);
    asked << Asked{QStringLiteral("\"%1\"").arg(level), QStringLiteral("%1 video no larger than %2 (%3 %4 → %5), smaller than its source, read by ffprobe").arg(codec.toUpper(), sizeText(box), fileName(r.first), sizeText(size), sizeText(fitted))};
    for (const QString& made : r.results) {
        const Media facts = media(made).value_or(Media{});
        // Two pixels of slack a side, as video encoders commonly need even dimensions.
        if (facts.videoCodec != codec || std::abs(facts.size.width() - fitted.width()) > 2 || std::abs(facts.size.height() - fitted.height()) > 2)
            wrong << QStringLiteral("%1 holds %2 video %3").arg(fileName(made), facts.videoCodec.isEmpty() ? QStringLiteral("no") : facts.videoCodec, sizeText(facts.size));
        // An equal size counts as wrong too, since the rule asks for a smaller file.
        if (QFileInfo(made).size() >= QFileInfo(r.first).size())
            wrong << QStringLiteral("%1 is %2 bytes, its source %3").arg(fileName(made)).arg(QFileInfo(made).size()).arg(QFileInfo(r.first).size());
    }
}

// A GIF of the range, its width and its frame rate.
inline void gifMade(const Run& r, QList<Asked>& asked, QStringList& wrong)
{
    const Clip k = clipOf(r);
    const double fps = r.option("gifFPS").toDouble();
    const int width = r.option("gifWidth").toInt();
    // The height limit of four widths matters only for very tall clips; otherwise the width
    // decides, as in 1920×1080 at 480 px giving 480×270. A clip narrower than the width asked
    // isn't enlarged.
    const QSize size = k.source.size.scaled(k.source.size.boundedTo(QSize(width, width * 4)), Qt::KeepAspectRatio);
    // At most 30 s are taken and at least two frames made: 2.5 s at 12 fps gives 30 frames, 45 s
    // at 10 fps gives 300.
    const int frames = std::max(2, int(std::floor(std::min(k.end - k.start, 30.0) * fps)));
    // In milliseconds, rounded to tens: 15 fps gives 6.67 hundredths, hence 70 ms.
    const int delay = int(std::lround(100 / fps)) * 10; // a GIF keeps hundredths of a second
    asked << Asked{QStringLiteral("\"%1 px\"").arg(width), QStringLiteral("frames %1 px wide at most, the clip's shape (%2), read by QImageReader").arg(width).arg(sizeText(size))}
          << Asked{QStringLiteral("\"%1 fps\"").arg(fps), QStringLiteral("%1 frames a second: each shown %2 ms").arg(fps).arg(delay)}
          << Asked{k.range, QStringLiteral("%1 of the clip: %2 frames, the first the clip's frame at %3 by its grey").arg(seconds(k.end - k.start)).arg(frames).arg(seconds(k.start))};
    // The qualifier is needed: inside its own initialiser the plain name gif already means this
    // variable.
    const Gif gif = MadeFiles::gif(k.made);
    if (std::abs(gif.size.width() - size.width()) > 1 || std::abs(gif.size.height() - size.height()) > 1)
        wrong << QStringLiteral("its frames are %1").arg(sizeText(gif.size));
    if (gif.frames != frames)
        wrong << QStringLiteral("it has %1 frames").arg(gif.frames);
    QStringList delays;
    for (const int ms : gif.delays)
        delays << QString::number(ms);
    // Each delay may be off by one hundredth of a second; the message lists them all, not just the
    // one that failed.
    if (std::any_of(gif.delays.begin(), gif.delays.end(), [&](int ms) { return std::abs(ms - delay) > 10; }))
        wrong << QStringLiteral("its frames show for %1 ms").arg(delays.join(QStringLiteral(", ")));
    if (const int shown = k.frameOf(meanGrey(gif.first)); shown != k.frameAt(k.start))
        wrong << QStringLiteral("its first frame is %1").arg(k.shownAt(shown));
}

// A picture of the frame at the time typed.
inline void frameMade(const Run& r, QList<Asked>& asked, QStringList& wrong)
{
    const Clip k = clipOf(r);
    // Held 0.05 s before the end, so that a time past it still falls on a frame: 9 s typed for a 5
    // s clip asks for 4.95 s. The inner max keeps the upper bound from dropping below 0 for a
    // shorter clip, which std::clamp requires.
    const double at = std::clamp(k.from, 0.0, std::max(k.d - 0.05, 0.0));
    asked << Asked{QStringLiteral("\"At\" %1").arg(seconds(k.from)), QStringLiteral("a picture of the clip's frame at %1, by its grey, the clip's size (%2)").arg(seconds(at), sizeText(k.source.size))};
    // A file that can't be loaded gives a null image of 0×0, which the size comparison then
    // reports.
    const QImage picture(k.made);
    if (picture.size() != k.source.size)
        wrong << QStringLiteral("it is %1").arg(sizeText(picture.size()));
    if (const int shown = k.frameOf(meanGrey(picture)); shown != k.frameAt(at))
        wrong << QStringLiteral("it shows the frame %1").arg(k.shownAt(shown));
}

// The range of the clip or the sound kept.
inline void rangeKept(const Run& r, QList<Asked>& asked, QStringList& wrong)
{
    const Clip k = clipOf(r);
    const Media facts = media(k.made).value_or(Media{});
    const bool video = r.action == QLatin1String("trim");
    asked << Asked{k.range, QStringLiteral("%1 of the %2 from %3, read by ffprobe%4").arg(seconds(k.end - k.start), video ? QStringLiteral("clip") : QStringLiteral("sound"), seconds(k.start), video ? QStringLiteral(", its first frame the clip's at %1 by its grey").arg(seconds(k.start)) : QString())};
    // Allows 0.15 s either way, since a cut falls on whole frames or audio packets. With the first
    // frame checked below, the length also settles where a clip ends.
    if (std::abs(facts.duration - (k.end - k.start)) > 0.15)
        wrong << QStringLiteral("it is %1 long").arg(QString::number(facts.duration, 'f', 2) + QStringLiteral(" s"));
    // -100 stands in when no frame can be read: it is more than 8 from any grey, so frameOf()
    // answers -1 and no frame of the clip is taken for it.
    if (video)
        if (const int shown = k.frameOf(frameGreys(k.made).value(0, -100)); shown != k.frameAt(k.start))
            wrong << QStringLiteral("its first frame is %1").arg(k.shownAt(shown));
}

// The judges, by the actions they judge; a row may take only some of an action's runs.
struct Row {
    QStringList actions;
    void (*judge)(const Run&, QList<Asked>&, QStringList&);
    // Left null, the row takes every run of its actions.
    bool (*takes)(const Run&) = nullptr;
};

inline const QList<Row>& rows()
{
    // Built once, at the first call. Order counts, since judge() stops at the first row that fits.
    static const QList<Row> table{
        {{QStringLiteral("resize"), QStringLiteral("compress")}, pictures},
        // A conversion to JPEG keeps each picture's size and takes the quality picked.
        {{QStringLiteral("convert")}, pictures, [](const Run& r) { return r.option("format").toString() == QLatin1String("JPG"); }},
        {{QStringLiteral("makePDF"), QStringLiteral("merge")}, pdfMade},
        {{QStringLiteral("extract")}, pagesTaken},
        {{QStringLiteral("rotate")}, pagesTurned},
        {{QStringLiteral("toImages")}, pagePictures},
        {{QStringLiteral("compressVideo")}, videoLevel},
        {{QStringLiteral("gif")}, gifMade},
        {{QStringLiteral("frame")}, frameMade},
        {{QStringLiteral("trim"), QStringLiteral("trimAudio")}, rangeKept},
    };
    return table;
}

// What the options of a finished job asked of the files it made, and what the files show
// instead; nothing asked of an action no row judges.
inline Verdicts judge(const QJsonObject& job, const QStringList& results)
{
    // first stays empty here and is filled on the next line, where value(0) also copes with an
    // empty list of files.
    Run r{job, results, job.value(QStringLiteral("action")).toString(), job.value(QStringLiteral("files")).toVariant().toStringList(), {}};
    r.first = r.files.value(0);
    Verdicts out;
    for (const Row& row : rows())
        if (row.actions.contains(r.action) && (!row.takes || row.takes(r))) {
            // Appends to both lists in place; the break then keeps a run to a single judge.
            row.judge(r, out.first, out.second);
            break;
        }
    return out;
}

} // namespace JobJudges
