#pragma once

// What the walk puts in the app and picks in it: the text it types, the rows of each list, the
// files on the shelf, and the options a file action's run takes before its Run.

#include "WalkRules.h"

namespace {

// What the walk types in a field: a reminder's field gets a due time its parser reads, so the
// reminder made is judged by the day and hour typed.
const QString kTyped = QStringLiteral("walk 7");
const QString kReminderTyped = QStringLiteral("walk judged tomorrow 9am");

// The rows the walk's lists hold, as a user adds them: the text added, and what of it the row
// shows (its title), by which a row put back is told from one still there.
struct Seed {
    const char* text;
    const char* marker;
};
// Two rows of each list read alike, so a control that acts on a row by what it shows, not by
// which row it is, takes the wrong one: two notes of the same text, two clips a user can't tell
// apart (the second's trailing space shows nowhere).
const QList<Seed> kLaterSeeds{{"walk note one https://example.com/walk #walk", "walk note one"},
                              {"walk note twin #walk", "walk note twin"},
                              {"walk note twin #walk", "walk note twin"}};
const QList<Seed> kReminderSeeds{{"Walk the dog tomorrow 10am", "Walk the dog"},
                                 {"Water the plants tomorrow 11am", "Water the plants"},
                                 {"Post the letter tomorrow 12pm", "Post the letter"}};
const QList<Seed> kClipSeeds{{"first walked clip", "first walked clip"},
                             {"twin walked clip", "twin walked clip"},
                             {"twin walked clip ", "twin walked clip"}};

// The files of each kind the shelf holds besides a text file, from the fixtures, by the names
// they are shelved under. Each shows the options its actions take: the paper's three pages are
// 200, 260 and 320 pt wide; the clip is 640×360, 2 s at 5 frames a second, each frame a key frame
// of one grey of its own (ffmpeg's geq lum='20+22*N'), with 2 s of sound at 160 kb/s.
const QList<std::pair<const char*, const char*>> kShelfFixtures{{"/walker/picture.png", "walk picture.png"},
                                                                {"/walker/paper.pdf", "walk paper.pdf"},
                                                                {"/walker/sound.mp3", "walk sound.mp3"},
                                                                {"/walker/clip.mp4", "walk clip.mp4"}};

// What a file action's run makes, by the action's raw name: the type its outputs' content reads
// as (a prefix ends in "/"), or "text" for the text it gives instead of files.
const QHash<QString, QString> kOutputs{
    {QStringLiteral("convert"), QStringLiteral("image/")},
    {QStringLiteral("resize"), QStringLiteral("image/")},
    {QStringLiteral("compress"), QStringLiteral("image/")},
    {QStringLiteral("ocr"), QStringLiteral("text")},
    {QStringLiteral("removeBackground"), QStringLiteral("image/png")},
    {QStringLiteral("makePDF"), QStringLiteral("application/pdf")},
    {QStringLiteral("merge"), QStringLiteral("application/pdf")},
    {QStringLiteral("compressPDF"), QStringLiteral("application/pdf")},
    {QStringLiteral("extract"), QStringLiteral("application/pdf")},
    {QStringLiteral("rotate"), QStringLiteral("application/pdf")},
    {QStringLiteral("toImages"), QStringLiteral("image/")},
    {QStringLiteral("pdfText"), QStringLiteral("text")},
    {QStringLiteral("compressVideo"), QStringLiteral("video/")},
    {QStringLiteral("toMP4"), QStringLiteral("video/mp4")},
    {QStringLiteral("gif"), QStringLiteral("image/gif")},
    {QStringLiteral("trim"), QStringLiteral("video/")},
    {QStringLiteral("extractAudio"), QStringLiteral("audio/")},
    {QStringLiteral("mute"), QStringLiteral("video/")},
    {QStringLiteral("frame"), QStringLiteral("image/")},
    {QStringLiteral("convertAudio"), QStringLiteral("audio/")},
    {QStringLiteral("trimAudio"), QStringLiteral("audio/")},
};

// The formats a conversion offers, by their segments' labels: the type the file made reads as.
const QHash<QString, QString> kFormats{{QStringLiteral("JPG"), QStringLiteral("image/jpeg")}, {QStringLiteral("PNG"), QStringLiteral("image/png")}, {QStringLiteral("HEIC"), QStringLiteral("image/heif")}, {QStringLiteral("TIFF"), QStringLiteral("image/tiff")}, {QStringLiteral("M4A"), QStringLiteral("audio/mp4")}, {QStringLiteral("WAV"), QStringLiteral("audio/x-wav")}, {QStringLiteral("AIFF"), QStringLiteral("audio/x-aiff")}};

// A job's option set as a user sets it in its panel before pressing Run.
struct Pick {
    enum Kind { Segment, // the choice's segment of that label clicked
                OtherFormat, // a format's segment other than the one offered (HEIC left out: not every machine writes it)
                Field, // the n-th field of that name clicked, its text selected, and the text typed over it
                Slider, // the slider of that name clicked at `at` of its length
                Later }; // the first file's arrow that moves it later in the job's file strip
    Kind kind;
    QString control; // the segment's label, or the field's or slider's name in the scene
    QString option; // the job's property it sets, as the probe names it
    QJsonValue value = {}; // what that property holds once it is set
    QString name = {}; // the field's or slider's own label, for the report
    int nth = 0; // of the fields of that name, by their place from the left
    double at = 0; // where along the slider it is clicked, 0 to 1
};

Pick segment(const char* label, const char* option, const QJsonValue& value)
{
    return {Pick::Segment, QString::fromUtf8(label), QString::fromLatin1(option), value};
}

Pick typed(const char* field, int nth, const char* name, const char* option, const QJsonValue& value)
{
    return {Pick::Field, QString::fromLatin1(field), QString::fromLatin1(option), value, QString::fromUtf8(name), nth};
}

// The range picker's time fields, From (or At) and To.
Pick timed(int nth, double seconds)
{
    return typed("/timeInput", nth, nth == 0 ? "From" : "To", nth == 0 ? "rangeStart" : "rangeEnd", seconds);
}

// What the walk sets before each run of a file action, by the action's raw name: one list of
// picks a run, the action's runs taking them in turn (a picture's action runs on its tile and
// again on the Actions pill). Each is a value other than the one the job starts with, on a
// fixture that shows it: the banner is wider than every width limit, the paper's pages differ in
// width, and each frame of the clip is a grey of its own.
const QHash<QString, QList<QList<Pick>>> kOptionPicks{
    {QStringLiteral("convert"),
     {{{Pick::OtherFormat, {}, QStringLiteral("format")}},
      {{Pick::Slider, QStringLiteral("/qualityRow/"), QStringLiteral("quality"), {}, QStringLiteral("Quality"), 0, 0.3}}}},
    {QStringLiteral("convertAudio"), {{{Pick::OtherFormat, {}, QStringLiteral("audioFormat")}}}},
    {QStringLiteral("resize"),
     {{segment("Percent", "resizeMode", 0), segment("25%", "resizePercent", 25)},
      {segment("Max width", "resizeMode", 1), segment("1080", "resizeWidth", 1080)}}},
    {QStringLiteral("compress"), {{segment("Light", "compressLevel", 0)}, {segment("Smallest", "compressLevel", 2)}}},
    {QStringLiteral("makePDF"),
     {{typed("/OptionField/", 0, "Name", "pdfName", QStringLiteral("walk album"))},
      {typed("/OptionField/", 0, "Name", "pdfName", QStringLiteral("walk pair")), {Pick::Later, QStringLiteral("/later"), QStringLiteral("files")}}}},
    {QStringLiteral("extract"),
     {{typed("/pageField/", 0, "Pages", "pageSpec", QStringLiteral("3,1")), segment("A PDF per page", "separatePages", true)}}},
    {QStringLiteral("rotate"), {{segment("90° left", "rotation", -90)}}},
    {QStringLiteral("compressVideo"), {{segment("Light", "videoLevel", QStringLiteral("Light"))}}},
    {QStringLiteral("gif"), {{timed(0, 0.5), timed(1, 1.5), segment("320 px", "gifWidth", 320), segment("10 fps", "gifFPS", 10)}}},
    {QStringLiteral("trim"), {{timed(0, 0.4), timed(1, 1.2)}}},
    {QStringLiteral("frame"), {{typed("/timeInput", 0, "At", "rangeStart", 1.3)}}},
    {QStringLiteral("trimAudio"), {{timed(0, 0.2), timed(1, 0.7)}}},
};

} // namespace
