/*
 * Turns file lists, counts and option values into the short texts, column counts and colours that
 * the views show. describe() does the most work: it sorts the files by kind, adds up their sizes
 * and builds one phrase for each kind present. The other functions are small rules computed from
 * their arguments alone, apart from outputHint(), which asks FileOps for the folder. No state is
 * kept between calls except the constant colour table, which darkText() reads through tintColor().
 */
#include "Actions/FileActionText.h"

#include "Actions/FileKind.h"
#include "Actions/FileOps.h"
#include "Actions/RangePickerFormat.h"
#include "Support/Fmt.h"

#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <cmath>

namespace FileActionText {

namespace {

QString counted(int n, const QString& one, const QString& many)
{
    return QStringLiteral("%1 %2").arg(n).arg(n == 1 ? one : many);
}

// A duration belongs to one file, so it is added only when n is 1 and the duration is known,
// meaning above zero. Two videos read "2 videos" whatever the duration is.
QString withDuration(QString phrase, int n, double duration)
{
    if (n == 1 && duration > 0)
        phrase += QStringLiteral(" · ") + RangePickerFormat::format(std::round(duration));
    return phrase;
}

} // namespace

QString describe(const QStringList& files, double videoDuration)
{
    int audio = 0, video = 0, image = 0, pdf = 0;
    qint64 total = 0;
    for (const QString& file : files) {
        switch (FileKind::of(file)) {
        case FileKind::Kind::Audio: ++audio; break;
        case FileKind::Kind::Video: ++video; break;
        case FileKind::Kind::Image: ++image; break;
        case FileKind::Kind::Pdf: ++pdf; break;
        case FileKind::Kind::None: break;
        }
        // A file of kind None still counts towards the size, though it gets no phrase.
        total += FileOps::fileSize(file);
    }
    QStringList phrases;
    if (audio > 0)
        phrases << withDuration(counted(audio, QStringLiteral("audio file"), QStringLiteral("audio files")), audio,
                                videoDuration);
    if (video > 0)
        phrases << withDuration(counted(video, QStringLiteral("video"), QStringLiteral("videos")), video, videoDuration);
    if (image > 0)
        phrases << counted(image, QStringLiteral("image"), QStringLiteral("images"));
    if (pdf > 0) {
        // Pages are counted only when the PDF is the sole file. With more files the count stands
        // at 0, and that, like a failed page count, leads to the "PDF" phrase below.
        const auto pages = files.size() == 1 ? FileOps::pageCount(files.front()) : Result<int>(0);
        if (pages && *pages > 0)
            phrases << counted(*pages, QStringLiteral("page"), QStringLiteral("pages"));
        else
            phrases << counted(pdf, QStringLiteral("PDF"), QStringLiteral("PDFs"));
    }
    return phrases.join(QStringLiteral(" + ")) + QStringLiteral(" · ") + Fmt::bytes(total);
}

int wordCount(const QString& text)
{
    int words = 0;
    bool inWord = false;
    for (const QChar c : text) {
        const bool space = c.isSpace();
        // A word is counted at its first character, on the step from space to non-space, so
        // repeated, leading or trailing spaces add nothing: "  a  bc " gives 2.
        if (!space && !inWord)
            ++words;
        inWord = !space;
    }
    return words;
}

QString qualityText(double quality)
{
    // 0.57 * 100 comes out just below 57 in binary floating point, which is why the cut gives 56.
    // NaN and infinity become 0 because converting them to int is undefined.
    const double percent = std::isfinite(quality) ? std::trunc(quality * 100) : 0;
    return QStringLiteral("%1%").arg(static_cast<int>(percent));
}

QString working(const QStringList& files)
{
    const QString name = files.size() == 1 ? QFileInfo(files.front()).fileName()
                                           : QStringLiteral("%1 files").arg(files.size());
    return QStringLiteral("Working on %1…").arg(name);
}

QString ready(int count, const QString& note)
{
    if (!note.isEmpty())
        return note;
    return QStringLiteral("%1 file%2 ready").arg(count).arg(count == 1 ? QString() : QStringLiteral("s"));
}

QString outputHint(const QStringList& files)
{
    // front() below needs at least one file.
    if (files.isEmpty())
        return {};
    return QStringLiteral("Saves to %1 · originals untouched").arg(Fmt::tildeHome(FileOps::outputFolder(files.front())));
}

int columns(int tiles)
{
    // Half the tiles, rounded up, form the first row: 5 gives 3 columns and 7 gives 4. Zero tiles
    // still give one column.
    return std::max(1, tiles < 5 ? tiles : (tiles + 1) / 2);
}

bool ordered(FileAction::Action action)
{
    return action == FileAction::Action::MakePDF || action == FileAction::Action::Merge;
}

QColor tintColor(const QString& name)
{
    static const QHash<QString, QColor> colours = {
        {QStringLiteral("red"), QColor(255, 69, 58)},
        {QStringLiteral("orange"), QColor(255, 159, 10)},
        {QStringLiteral("yellow"), QColor(255, 214, 10)},
        {QStringLiteral("green"), QColor(48, 209, 88)},
        {QStringLiteral("mint"), QColor(99, 230, 226)},
        {QStringLiteral("teal"), QColor(64, 200, 224)},
        {QStringLiteral("blue"), QColor(10, 132, 255)},
        {QStringLiteral("indigo"), QColor(94, 92, 230)},
        {QStringLiteral("purple"), QColor(191, 90, 242)},
        {QStringLiteral("pink"), QColor(255, 55, 95)},
        {QStringLiteral("gray"), QColor(142, 142, 147)},
        {QStringLiteral("white"), QColor(255, 255, 255)},
    };
    // An unknown name is drawn white, and darkText() then treats it as a light tint because it
    // compares colours, not names.
    return colours.value(name, QColor(Qt::white));
}

bool darkText(const QString& tint)
{
    const QColor colour = tintColor(tint);
    return colour == tintColor(QStringLiteral("white")) || colour == tintColor(QStringLiteral("yellow"))
        || colour == tintColor(QStringLiteral("mint"));
}

} // namespace FileActionText
