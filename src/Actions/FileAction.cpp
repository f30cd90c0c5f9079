/*
 * Describes the actions for files and decides which of them a selection is offered. A single table
 * holds each action's identifier and how it is shown, and the lookups in both directions read from
 * it. The offer depends only on how many files there are and of which kinds, and a selection that
 * doesn't fit gets an empty list.
 */
#include "Actions/FileAction.h"

#include "Actions/FileKind.h"

#include <array>

namespace FileAction {

namespace {

// The strings are literals, so the pointers stay valid for the whole run. Titles repeat
// ("Compress" and "Copy text" each appear twice), so an action can be found again by `raw` but not
// by its title.
struct Entry {
    Action action;
    const char* raw;
    const char* title;
    const char* symbol;
    const char* tint;
};

// Rows must stand in the order of the enum's values, because entry() uses the value as the index.
// A new action needs its row at the matching place and a larger array size; a size left too large
// would give empty rows with null strings.
constexpr std::array<Entry, 23> table{{
    {Action::Edit, "edit", "Edit", "wand.and.stars", "blue"},
    {Action::Convert, "convert", "Convert", "arrow.triangle.2.circlepath", "teal"},
    {Action::Resize, "resize", "Resize", "arrow.up.left.and.down.right.magnifyingglass", "indigo"},
    {Action::Compress, "compress", "Compress", "arrow.down.right.and.arrow.up.left", "green"},
    {Action::Ocr, "ocr", "Copy text", "text.viewfinder", "yellow"},
    {Action::RemoveBackground, "removeBackground", "Remove background", "person.crop.rectangle", "pink"},
    {Action::MakePDF, "makePDF", "Make PDF", "doc.richtext", "red"},
    {Action::Merge, "merge", "Merge PDFs", "doc.on.doc", "red"},
    {Action::CompressPDF, "compressPDF", "Compress PDF", "arrow.down.right.and.arrow.up.left", "green"},
    {Action::Extract, "extract", "Extract pages", "scissors", "orange"},
    {Action::Rotate, "rotate", "Rotate", "rotate.right", "mint"},
    {Action::ToImages, "toImages", "To images", "photo.on.rectangle", "purple"},
    {Action::PdfText, "pdfText", "Copy text", "text.viewfinder", "yellow"},
    {Action::CompressVideo, "compressVideo", "Compress", "arrow.down.right.and.arrow.up.left", "green"},
    {Action::ToMP4, "toMP4", "To MP4", "film", "teal"},
    {Action::Gif, "gif", "Make GIF", "photo.stack", "pink"},
    {Action::Trim, "trim", "Trim", "timeline.selection", "orange"},
    {Action::ExtractAudio, "extractAudio", "Extract audio", "waveform", "purple"},
    {Action::Mute, "mute", "Mute", "speaker.slash", "gray"},
    {Action::Frame, "frame", "Save frame", "camera.on.rectangle", "blue"},
    {Action::ConvertAudio, "convertAudio", "Convert", "waveform.badge.plus", "purple"},
    {Action::TrimAudio, "trimAudio", "Trim", "waveform.path", "orange"},
    {Action::Shelf, "shelf", "Shelf", "tray.and.arrow.down", "white"},
}};

const Entry& entry(Action action) { return table[static_cast<size_t>(action)]; }

using A = Action;

} // namespace

const QList<Action>& all()
{
    // Built once, on the first call, in table order; the returned reference stays valid
    // afterwards.
    static const QList<Action> list = [] {
        QList<Action> out;
        for (const Entry& e : table)
            out.append(e.action);
        return out;
    }();
    return list;
}

QString raw(Action action) { return QString::fromLatin1(entry(action).raw); }
QString title(Action action) { return QString::fromUtf8(entry(action).title); }
QString symbol(Action action) { return QString::fromLatin1(entry(action).symbol); }
QString tint(Action action) { return QString::fromLatin1(entry(action).tint); }

std::optional<Action> fromRaw(const QString& text)
{
    // The match is exact, including case: "makePDF" is found, "makepdf" gives nullopt.
    for (const Entry& e : table)
        if (text == QLatin1String(e.raw))
            return e.action;
    return std::nullopt;
}

QList<Action> offered(const QStringList& files)
{
    int images = 0, pdfs = 0, videos = 0, audio = 0;
    for (const QString& file : files) {
        switch (FileKind::of(file)) {
        case FileKind::Kind::Image: ++images; break;
        case FileKind::Kind::Pdf: ++pdfs; break;
        case FileKind::Kind::Video: ++videos; break;
        case FileKind::Kind::Audio: ++audio; break;
        // Files of no known kind are counted nowhere but remain part of the total, so the
        // comparisons with n below turn the selection down. Two images and one such file give 2
        // against 3, and nothing is offered.
        case FileKind::Kind::None: break;
        }
    }
    const int n = int(files.size());
    // Audio goes with nothing else: one file of another kind empties the offer. Trimming needs a
    // single file.
    if (audio > 0) {
        if (audio != n)
            return {};
        return n == 1 ? QList<Action>{A::ConvertAudio, A::TrimAudio, A::Shelf}
                      : QList<Action>{A::ConvertAudio, A::Shelf};
    }
    if (videos > 0) {
        if (videos != n)
            return {};
        // Making a GIF, trimming and saving a frame are offered for one video at a time.
        if (n == 1)
            return {A::CompressVideo, A::ToMP4, A::Gif, A::Trim, A::ExtractAudio, A::Mute, A::Frame, A::Shelf};
        return {A::CompressVideo, A::ToMP4, A::ExtractAudio, A::Mute, A::Shelf};
    }
    // Reached without audio or video, so this leaves PDFs, images or a mix of the two.
    if (n == 0 || images + pdfs != n)
        return {};
    if (pdfs > 0) {
        // Two PDFs and an image can still be merged, as images become pages; the other PDF actions
        // need PDFs alone.
        if (images > 0)
            return {A::Merge, A::Shelf};
        if (n == 1)
            return {A::CompressPDF, A::Extract, A::Rotate, A::ToImages, A::PdfText, A::Shelf};
        return {A::Merge, A::CompressPDF, A::PdfText, A::Shelf};
    }
    // Just images from here on; editing and background removal are for a single one.
    if (n == 1)
        return {A::Edit, A::Convert, A::Resize, A::Compress, A::Ocr, A::RemoveBackground, A::MakePDF, A::Shelf};
    return {A::Convert, A::Resize, A::Compress, A::Ocr, A::MakePDF, A::Shelf};
}

} // namespace FileAction
