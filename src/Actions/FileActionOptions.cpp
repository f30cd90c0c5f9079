/*
 * Answers lookups for the options panel from tables that are built on first use and don't change
 * afterwards. description() finds its text by position: it walks the list that choices() returns
 * and takes the text at the same index. The two tables therefore have to keep the same order.
 * note() stands apart and depends on the action alone.
 */
#include "Actions/FileActionOptions.h"

#include <QHash>

namespace FileActionOptions {

namespace {

using A = FileAction::Action;

QString s(const char* text) { return QString::fromUtf8(text); }

const QHash<QString, QList<Choice>>& optionTable()
{
    // Values keep the type of the option they set, such as 50.0 for a percentage and 0 for a
    // level, since description() compares them as QVariants.
    static const QHash<QString, QList<Choice>> choices = {
        {s("format"), {{s("JPG"), s("JPG")}, {s("PNG"), s("PNG")}, {s("HEIC"), s("HEIC")}, {s("TIFF"), s("TIFF")}}},
        {s("resizeMode"), {{0, s("Percent")}, {1, s("Max width")}}},
        {s("resizePercent"), {{25.0, s("25%")}, {50.0, s("50%")}, {75.0, s("75%")}}},
        {s("resizeWidth"), {{1080, s("1080")}, {1440, s("1440")}, {1920, s("1920")}, {2560, s("2560")}}},
        {s("compressLevel"), {{0, s("Light")}, {1, s("Balanced")}, {2, s("Smallest")}}},
        {s("separatePages"), {{false, s("One PDF")}, {true, s("A PDF per page")}}},
        {s("rotation"), {{90, s("90° right")}, {180, s("180°")}, {-90, s("90° left")}}},
        {s("videoLevel"), {{s("Light"), s("Light")}, {s("Balanced"), s("Balanced")}, {s("Smallest"), s("Smallest")}}},
        {s("gifWidth"), {{320.0, s("320 px")}, {480.0, s("480 px")}, {720.0, s("720 px")}}},
        {s("gifFPS"), {{10.0, s("10 fps")}, {15.0, s("15 fps")}, {24.0, s("24 fps")}}},
        {s("audioFormat"), {{s("M4A"), s("M4A")}, {s("WAV"), s("WAV")}, {s("AIFF"), s("AIFF")}}},
    };
    return choices;
}

} // namespace

const QList<Choice>& choices(const QString& property)
{
    // The function returns a reference, so the empty fallback needs static storage; a plain local
    // would be gone before the caller could read it.
    static const QList<Choice> none;
    const auto it = optionTable().constFind(property);
    return it == optionTable().constEnd() ? none : *it;
}

QString description(const QString& property, const QVariant& value)
{
    static const QHash<QString, QStringList> descriptions = {
        {s("compressLevel"),
         {s("Keeps full size, high quality"), s("Up to 3000 px, good quality"), s("Up to 2000 px, smaller files")}},
        {s("videoLevel"),
         {s("Up to 1080p in HEVC: much smaller, same look"), s("720p H.264: plays anywhere"),
          s("540p: for chat apps and email")}},
        {s("audioFormat"),
         {s("AAC: small, plays everywhere"), s("Uncompressed 16-bit: for editing apps"),
          s("Uncompressed 16-bit, Apple's format")}},
    };
    // An unknown property gives an empty list here, so the loop below doesn't run and the result
    // is empty.
    const QStringList texts = descriptions.value(property);
    const QList<Choice>& list = choices(property);
    // Both lengths bound the index, so a choice added without a text ends in an empty description
    // instead of a read past the end. For "compressLevel" and the value 1, the match is at index
    // 1: "Up to 3000 px, good quality".
    for (qsizetype i = 0; i < list.size() && i < texts.size(); ++i)
        if (list[i].value == value)
            return texts[i];
    return {};
}

QString note(FileAction::Action action)
{
    switch (action) {
    case A::CompressPDF: return s("Re-saves images inside the PDF as screen-quality JPEGs. Text stays sharp.");
    case A::ToImages: return s("One PNG per page at 2× (144 dpi), in a new folder.");
    case A::ToMP4: return s("H.264 MP4 at full quality: plays on any device and uploads anywhere.");
    case A::ExtractAudio: return s("The sound as an .m4a file, at its original quality.");
    case A::Mute: return s("A copy without sound. The picture isn't re-encoded, so it's instant.");
    default: return {};
    }
}

} // namespace FileActionOptions
