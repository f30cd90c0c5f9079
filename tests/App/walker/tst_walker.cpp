// Every control a user can reach, driven as a user drives it: the app runs as its own process on
// a private Xvfb with openbox, a private session bus and HOME, with its test probe on
// (src/App/TestProbe.h), so its stores start as they always do and the desktop's capture, colour
// picker, file manager and mail are fakes at their seams. Each area (a tab's content, the notch's
// header and tab bar in thirds, its command bar, the widget studio and its gallery, each pane
// of the settings, the welcome, feedback and editor windows) is a test of its own (`tst_walker
// walk:<area>`, one CTest entry each, run side by side), walked whole: no time budget skips a
// control.
// The walk opens the area afresh (the probe resets the notch's full-area screens, a link or an
// app action opens it), asks the probe for every item a user can act on in it, and activates each
// with a real pointer click through XTEST (a field gets text and Return, a context area a right
// click, a double-click target two clicks, a slider a click off its middle, a shortcut its keys).
// The pointer rests on each control first: what shows only under the pointer (a row's buttons)
// joins the walk, and so does what a click shows (a page, a menu), each reached again by the same
// hovers and clicks after the area is opened afresh when a click closed or moved it. An item of a
// menu is a control of its own for each control that opens the menu, named by it, and is walked
// while that menu is open. A control that takes away what others act on (a Delete, a Clear, a
// Hide, an approval's answer) is walked once nothing else is left, and what it took away is put
// back (as a user adds it again) when a later one needs it.
// After each activation: no Qt or QML warning and no script error in the app's log, the process
// alive, the UI thread answering within 250 ms of its own time (ProbedApp::kStallMs), a press
// reaching the control, the wheel bringing in a control scrolled away; that something changed (a
// window, the scene, the clipboard, a file in HOME, what the app asked the desktop to open), unless
// the control is the choice already made or one of the few whose job shows nowhere (kQuiet); that a
// choice clicked became the choice; where what the control is for is known (kValues), that the
// store holds what the user asked for, read back value by value through the probe (the row
// clicked deleted and no other, the note pinned once, the reminder due at the time typed, the
// setting stored as the switch shows it, a setting's choice stored as its value and shown as the
// choice (kChoices), the tab order saved and shown as moved); else, where only its store is known
// (kEffects), that the store reads differently. A file action's job is run with its options set
// first as a user sets them, each to a value other than the one offered (kOptionPicks: a format,
// a size, a page text, a turn, a level, a time range), and judged by the files it makes, read
// from the files themselves by the values picked (their pixels, pages, frames, length); the keys no
// control lists (the command bar's arrows, Return and Escape, the notch's Escape, the feedback
// form's Escape, Tab, Shift+Tab and Escape in the settings, a tool's letter and Escape in the
// editor) are pressed and judged by what they are for. Each of these fails the walk, naming the control; so does a control found
// that the walk can't get back to, unless kLeftAlone names it with its reason. The report prints
// how many controls it activated of how many it found, and which rule judged each.
// Once the area is walked, the app quits and starts again on the same HOME, and what the area's
// stores held (kKept) must read the same, store by store and value by value.
// The tabs have something to show: a player on the session bus, a picture, a PDF, a sound, a
// video and two text files of one name in two folders parked on the shelf, a meeting later today
// in a calendar, three notes (two of one text), three reminders, three clips (two that read
// alike), and coding agents of its own, one Claude Code request and one Codex request waiting for
// approval. Rows that read alike are told apart by their ids and paths, so a control acting on
// the row clicked is told from one acting on its look-alike.
#include "Agents/SpoolFixture.h"
#include "JobJudges.h"
#include "Notch/NotchTab.h"
#include "ProbedApp.h"
#include "ProbedControls.h"
#include "TestPaths.h"
#include "Widgets/PrivateBus.h"
#include "Support/AtomicFile.h"
#include "Support/Paths.h"
#include "Support/Settings/NotchSettings.h"
#include "Widgets/FakeMprisPlayer.h"
#include "TestHome.h"
#include "Xvfb.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QMimeDatabase>
#include <QRect>
#include <QSet>
#include <QTemporaryDir>
#include <QUrl>

#include <cstdio>
#include <functional>

namespace {

struct Step {
    Control control;
    // What showed it after the area opened: the controls clicked, in order, and "hover:" ones the
    // pointer rested on (a row's buttons show while the pointer is over the row).
    QStringList route;
    QString key; // the control once in the walk: a menu's item once for each control opening it
    QString label; // its name in a report
    // What it is whatever place its row was made in: rows put back after a Delete or a Clear are
    // made afresh, their items' paths numbered anew, and are the same controls as those walked.
    QString shape;
};

const QString kHover = QStringLiteral("hover:");

int clicks(const QStringList& route)
{
    return int(std::count_if(route.begin(), route.end(), [](const QString& s) { return !s.startsWith(kHover); }));
}

// The menus and popups of a window show in its overlay: the same item path in every menu.
bool inPopup(const QString& path) { return path.contains(QLatin1String("/Overlay/")); }

using Reasons = QList<std::pair<QRegularExpression, const char*>>;

// Controls whose job shows nowhere the walk looks, matched on their path or text, and why.
const Reasons kQuiet{
    {QRegularExpression(QStringLiteral("^notch/.*HoverRow")), "a row's hover backdrop: it only lights under the pointer"},
    {QRegularExpression(QStringLiteral("^welcome/OnboardingView/Item\\[1\\]/Row/Rectangle")),
     "a page dot of the welcome: it goes back to a page seen, and a dot ahead or of this page does nothing"},
    {QRegularExpression(QStringLiteral("^Run All$")), "runs every widget again; their output the same as before"},
};

// The one list of controls the walk finds and leaves unwalked, and why; any other control it
// can't reach or get back to fails it.
const Reasons kLeftAlone{
    {QRegularExpression(QStringLiteral("^Quit")), "ends the app, which the walk drives (the tray test covers it)"},
    {QRegularExpression(QStringLiteral("^notch/.*/AgentRow(\\[\\d+\\])?/Column/Item/MouseArea$")),
     "a row's jump brings the agent's terminal to the front: the walk's agents are requests in the spool, with no "
     "terminal to bring, so nothing can show"},
    {QRegularExpression(QStringLiteral("^editor/Overlay/PopupItem[^/]*/(ColumnLayout/|RowLayout\\[1\\]/eyeDropperButton)")),
     "Qt's own colour dialog, which stands in for the desktop's colour chooser: its picker, sliders, inputs and eye "
     "dropper change only the dialog's colour, as a file chooser's folders only its listing; the walk takes its OK and "
     "Cancel, which reach the editor (a focused test closes the editor with the eye dropper taking the pointer)"},
};

// Where a control's effect is known: the store (as the probe's "stores" names it) that must read
// differently after it, matched on "<area>:<kind>:<label>" (a label is the control's path and
// text, or for a menu's item the control that opened it › the item's text).
const QList<std::pair<QRegularExpression, QString>> kEffects{
    // Starting at login writes the desktop's autostart entry, not a setting.
    {QRegularExpression(QStringLiteral("^settings_general:switch:.*/GeneralPane/SettingsGroup/SettingsCard/ColumnLayout/SettingsRow/Row\\[1\\]/SettingsToggle$")),
     QStringLiteral("loginItem")},
    // Every other switch and slider of the settings writes its setting.
    {QRegularExpression(QStringLiteral("^settings_\\w+:(switch|slider):")), QStringLiteral("settings")},
    {QRegularExpression(QStringLiteral("^later:.*(\"(Pin|Unpin|Delete)\"$|› \"(Pin|Unpin|Delete)\")")), QStringLiteral("later")},
    {QRegularExpression(QStringLiteral("^clipboard:.*(\"Delete\"$|› \"Delete\"|/clipboardClear)")), QStringLiteral("clipboard")},
    {QRegularExpression(QStringLiteral("^reminders:.*(\"Mark as completed\"$|› \"(Complete|Delete|Snooze)[^\"]*\")")),
     QStringLiteral("reminders")},
    {QRegularExpression(QStringLiteral("^shelf:.*(shelfRemove|shelfClear|› \"Remove\")")), QStringLiteral("shelf")},
    // A file's actions in its tile's menu open their job.
    {QRegularExpression(QStringLiteral("^shelf:menuitem:.*/shelfTile#menuarea › \"(?!Show in Files\"|Remove\"|Edit\")")),
     QStringLiteral("fileActions")},
    // A stroke width picked is the editor's pen for the next mark: nothing shows until one is drawn.
    {QRegularExpression(QStringLiteral("^editor_canvas:menuitem:.*/strokeWidth/KeyTap › ")), QStringLiteral("shot")},
    // The approval card's answers reach the agent's session.
    {QRegularExpression(QStringLiteral("^agents:.*/(allow|always|deny)([/# ]|$)")), QStringLiteral("agents")},
};

// What each of the settings' choices stores, matched on the control's path and text (a
// picker's item on its text): the setting, its value, and the value while it is unset.
struct ChoiceValue {
    QRegularExpression control;
    QString key;
    QJsonValue value;
    QJsonValue whenAbsent;
};

QJsonValue whenAbsent(const Setting<double>& setting) { return setting.whenAbsent; }
QJsonValue whenAbsent(const Setting<QString>& setting) { return setting.whenAbsent.toString(); }

template <class T>
ChoiceValue choiceOf(const char* control, const Setting<T>& setting, const QJsonValue& value)
{
    return {QRegularExpression(QString::fromUtf8(control)), setting.key.toString(), value, whenAbsent(setting)};
}

const QList<ChoiceValue> kChoices{
    // The open notch's size.
    choiceOf("/Button \"Compact\"$", Settings::notchScale, 0.9),
    choiceOf("/Button(\\[1\\])? \"Standard\"$", Settings::notchScale, 1.0),
    choiceOf("/Button(\\[2\\])? \"Large\"$", Settings::notchScale, 1.15),
    // Its background: a swatch each, in the order shown.
    choiceOf("/Row/Item$", Settings::notchStyle, QStringLiteral("black")),
    choiceOf("/Row/Item\\[1\\]$", Settings::notchStyle, QStringLiteral("graphite")),
    choiceOf("/Row/Item\\[2\\]$", Settings::notchStyle, QStringLiteral("midnight")),
    choiceOf("/Row/Item\\[3\\]$", Settings::notchStyle, QStringLiteral("plum")),
    // How soon it opens on hover.
    choiceOf(" \"Instantly\"$", Settings::hoverDelay, 0.05),
    choiceOf(" \"Quickly\"$", Settings::hoverDelay, 0.15),
    choiceOf(" \"After a pause\"$", Settings::hoverDelay, 0.45),
    // The screen it shows on.
    choiceOf(" \"Screen with the pointer\"$", Settings::notchDisplay, QStringLiteral("follow")),
    choiceOf(" \"Built-in display only\"$", Settings::notchDisplay, QStringLiteral("builtin")),
};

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

// The sessions of coding agents the walk starts: the app scans only the walk's own processes,
// so a row of any other agent (one running on the machine beside the test) is a fault.
const QStringList kOwnSessions{QStringLiteral("walk-claude"), QStringLiteral("walk-codex")};

// Controls whose job takes away what other controls act on, by their text or their object's name
// (the shelf's "shelfClear", an approval's answers, the settings' tab moves, which put another tab
// under a row's controls): run once nothing else is left to walk in their area, the last found
// first, and what they took away is put back for the next. (A picture's "Remove background" makes
// a new file, and takes nothing away.)
const QRegularExpression kDestructive(QStringLiteral("^(Delete|Remove(?! background)|Clear|Move to Trash|Reset|Hide this session|Hide Tab|Mark as completed)"));
const QRegularExpression kDestructiveName(
    QStringLiteral("/[a-z]*(Delete|Remove|Clear|Trash)[A-Za-z]*(/MouseArea)?$|/answerRow/(allow|always|deny)/|/tabMove(Up|Down)$"));

// One place of the app the walk opens afresh and walks on its own: a tab's content, the notch's
// header and tab bar, a full-area screen of the notch, or a window. Its controls are those whose
// scene path lies in it, and the menus and popups the notch's window shows over it.
// The tab bar's buttons each of its entries walks, from the first of the bar: a third of them each.
const QList<std::pair<QString, int>> kTabBarParts{{QStringLiteral("first"), 4}, {QStringLiteral("second"), 9}, {QStringLiteral("third"), 1000}};

struct Area {
    enum Kind { Tab,
                Chrome,
                Command,
                Studio,
                Gallery,
                Window };
    QString name;
    Kind kind;
    QString key; // the tab, or the window's id
    // A pane of the settings: its view's type and its row's text in the sidebar; the general
    // pane's entry walks the sidebar and the window's own controls too.
    QString pane = {};
    QString paneTitle = {};
    // A part of the editor's window: the paths of its controls.
    QString section = {};

    bool holds(const QString& path) const
    {
        const auto has = [&](const char* part) { return path.contains(QLatin1String(part)); };
        if (kind == Window && !section.isEmpty())
            return path.startsWith(key + QLatin1Char('/'))
                && (path.startsWith(key + QStringLiteral("/Overlay/")) || QRegularExpression(section).match(path).hasMatch());
        if (kind == Window && !pane.isEmpty())
            return path.startsWith(key + QLatin1Char('/'))
                && (path.startsWith(key + QStringLiteral("/Overlay/")) || path.contains(QLatin1Char('/') + pane + QLatin1Char('/'))
                    || (pane == QLatin1String("GeneralPane") && !has("Pane/")));
        if (kind == Window)
            return path.startsWith(key + QLatin1Char('/'));
        if (!path.startsWith(QLatin1String("notch/")))
            return false;
        if (path.startsWith(QLatin1String("notch/Overlay/")))
            return true;
        switch (kind) {
        case Tab:
            return has("/TabHost/");
        case Chrome: {
            // The tab bar's buttons (and the menus they open) in thirds by their place, each
            // third an entry of its own; the header with the first.
            static const QRegularExpression tabRow(QStringLiteral("/TabBar/ListView/Item/Row(\\[(\\d+)\\])?/"));
            if (const QRegularExpressionMatch row = tabRow.match(path); row.hasMatch()) {
                const int place = row.captured(2).toInt();
                int from = 0;
                for (const auto& [part, end] : kTabBarParts) {
                    if (part == key)
                        return place >= from && place < end;
                    from = end;
                }
                return false;
            }
            return (has("/openHeader/") || has("/TabBar/")) && key == QLatin1String("first");
        }
        case Command:
            return has("/CommandBarView/");
        case Studio:
            return has("/WidgetStudioView/") && !has("/GalleryView/");
        case Gallery:
            return has("/GalleryView/");
        case Window:
            break;
        }
        return false;
    }
};

const QStringList kTabs{QStringLiteral("agents"), QStringLiteral("usage"), QStringLiteral("clipboard"),
                        QStringLiteral("later"), QStringLiteral("reminders"), QStringLiteral("media"),
                        QStringLiteral("shelf"), QStringLiteral("screenshots"), QStringLiteral("tools"),
                        QStringLiteral("focus"), QStringLiteral("today"), QStringLiteral("system")};

// The control that puts an area back to its start, by the end of its path: pressed, as a user
// clears the area, when a state reached since hides the way back to a control (the calculator's
// examples, and the answer they give, under a QR code made since).
const QHash<QString, QString> kResets{{QStringLiteral("tools"), QStringLiteral("/clear")}};

// What the app must read back as it was after it quits and starts again on the same HOME, by
// area (every row that matches the area's name): the lists of the probe's "values" the area's
// controls write. The settings file takes every area's choices, switches, tab moves and hides.
const QList<std::pair<QRegularExpression, QStringList>> kKept{
    {QRegularExpression(QStringLiteral("^(later|command)$")), {QStringLiteral("later")}},
    {QRegularExpression(QStringLiteral("^clipboard$")), {QStringLiteral("clipboard")}},
    {QRegularExpression(QStringLiteral("^reminders$")), {QStringLiteral("reminders")}},
    {QRegularExpression(QStringLiteral("^shelf$")), {QStringLiteral("shelf")}},
    {QRegularExpression(QStringLiteral(".")), {QStringLiteral("settings")}},
};

const QStringList kWindows{QStringLiteral("editor"), QStringLiteral("welcome"), QStringLiteral("feedback"),
                           QStringLiteral("settings")};

// The settings' panes, each walked by an entry of its own: the entry's name, the pane's view and
// its row in the sidebar.
const QList<std::array<const char*, 3>> kPanes{{"general", "GeneralPane", "General"},
                                               {"tabs", "TabsPane", "Tabs & Widgets"},
                                               {"agents", "AgentsPane", "Agents"},
                                               {"usage", "UsagePane", "AI Usage"},
                                               {"clipboard", "ClipboardPane", "Clipboard"},
                                               {"later", "LaterPane", "Later & Reminders"},
                                               {"about", "AboutPane", "About"}};

// The editor's window in parts, each walked by an entry of its own: the canvas with its toolbar,
// palette and keys; the inspector's Size and Background; its Headline; the rest of it (Screenshot,
// Export, a selected mark's card).
const QList<std::array<const char*, 2>> kEditorParts{
    {"canvas", "^editor/(?!.*/inspector/)"},
    {"background", "/inspector/.*/InspectorSection(\\[1\\])?/"},
    {"headline", "/inspector/.*/InspectorSection\\[3\\]/"},
    {"style", "/inspector/(?!.*/InspectorSection(\\[1\\]|\\[3\\])?/)"}};

// Every area, by the name its CTest entry gives (tests/App/CMakeLists.txt lists the same).
QList<Area> areas()
{
    QList<Area> out;
    for (const QString& tab : kTabs)
        out << Area{tab, Area::Tab, tab};
    out << Area{QStringLiteral("chrome_first"), Area::Chrome, QStringLiteral("first")}
        << Area{QStringLiteral("chrome_second"), Area::Chrome, QStringLiteral("second")}
        << Area{QStringLiteral("chrome_third"), Area::Chrome, QStringLiteral("third")}
        << Area{QStringLiteral("command"), Area::Command, QStringLiteral("later")}
        << Area{QStringLiteral("studio"), Area::Studio, {}}
        << Area{QStringLiteral("gallery"), Area::Gallery, {}};
    for (const QString& window : kWindows)
        if (window == QLatin1String("editor"))
            for (const auto& [name, part] : kEditorParts)
                out << Area{QStringLiteral("editor_") + QLatin1String(name), Area::Window, window, {}, {}, QLatin1String(part)};
        else if (window != QLatin1String("settings"))
            out << Area{window, Area::Window, window};
    for (const auto& [name, pane, title] : kPanes)
        out << Area{QStringLiteral("settings_") + QLatin1String(name), Area::Window, QStringLiteral("settings"),
                    QLatin1String(pane), QString::fromUtf8(title)};
    return out;
}

constexpr int kMaxRoute = 3; // clicks deep a control may be found

const char* reasonIn(const Reasons& list, const QString& path, const QString& text)
{
    for (const auto& [pattern, reason] : list)
        if (pattern.match(path).hasMatch() || pattern.match(text).hasMatch())
            return reason;
    return nullptr;
}

const char* reasonIn(const Reasons& list, const Control& c) { return reasonIn(list, c.path, c.text); }

QString name(const Control& c)
{
    return c.text.isEmpty() ? c.path : c.path + QStringLiteral(" \"") + c.text + QLatin1Char('"');
}

// A path without the numbers that tell siblings of one type apart, which a row made afresh gets anew.
QString unnumbered(const QString& path)
{
    static const QRegularExpression number(QStringLiteral("\\[\\d+\\]"));
    return QString(path).remove(number);
}

// A menu item's text without the tick of the choice made, which moves as the choice does.
QString unticked(const QString& text)
{
    return text.startsWith(QStringLiteral("✓")) ? text.mid(1).trimmed() : text;
}

// A shortcut's keys as Qt writes them, in the X key names the hand presses ("ctrl+bracketleft").
QString xKeys(const QString& sequence)
{
    static const QHash<QString, QString> names{{QStringLiteral("Ctrl"), QStringLiteral("ctrl")},
                                               {QStringLiteral("Shift"), QStringLiteral("shift")},
                                               {QStringLiteral("Alt"), QStringLiteral("alt")},
                                               {QStringLiteral("["), QStringLiteral("bracketleft")},
                                               {QStringLiteral("]"), QStringLiteral("bracketright")},
                                               {QStringLiteral("Space"), QStringLiteral("space")},
                                               {QStringLiteral("Enter"), QStringLiteral("KP_Enter")},
                                               {QStringLiteral("Esc"), QStringLiteral("Escape")}};
    QStringList out;
    for (const QString& part : sequence.split(QLatin1Char('+')))
        out << names.value(part, part.size() == 1 ? part.toLower() : part);
    return out.join(QLatin1Char('+'));
}

void wait(int ms) { QTest::qWait(ms); }

// A list's rows by their identity (an id, a file's path), in the store's order.
QStringList rowIds(const QJsonObject& values, const QString& list)
{
    QStringList out;
    for (const QJsonValue& v : values.value(list).toArray())
        out << (v.isString() ? v.toString() : v.toObject().value(QStringLiteral("id")).toString()).toUpper();
    return out;
}

// A row as the report names it: its title or text, and its place.
QString rowName(const QJsonObject& values, const QString& list, const QString& id)
{
    const QJsonArray rows = values.value(list).toArray();
    const qsizetype at = rowIds(values, list).indexOf(id.toUpper());
    if (at < 0)
        return QStringLiteral("row ") + id;
    const QJsonValue v = rows.at(at);
    const QString text = v.isString() ? QFileInfo(v.toString()).fileName()
                                      : v.toObject().value(v.toObject().contains(QStringLiteral("title")) ? QStringLiteral("title") : QStringLiteral("text")).toString();
    return QStringLiteral("“%1” (row %2 of %3)").arg(text).arg(at + 1).arg(rows.size());
}

QString listed(const QJsonValue& v) { return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact)); }

// What a judge of a stored value reads: the store's list, the row the control was clicked in,
// the control as it was clicked, the route step of the control that opened its menu (for an item
// of a menu), the stores' values before and after, and a control of a route step as it shows now.
struct Asking {
    QString list;
    QString row;
    Control c;
    QString opener;
    QJsonObject before, after;
    std::function<std::optional<Control>(const QString&)> shown;
    QStringList was, now; // the list's rows by their ids, before and after
    QString id; // the row clicked, as its id reads
};

// Empty when the stores hold what the control was asked for; else what they hold instead.
using ValueJudge = QString (*)(const Asking&);

// The row clicked is gone, every other row stays, in its order.
QString rowGone(const Asking& a)
{
    if (a.id.isEmpty() || !a.was.contains(a.id))
        return QStringLiteral("the walk can't tell the row it was clicked in (\"%1\")").arg(a.row);
    QStringList expected = a.was;
    expected.removeAll(a.id);
    if (a.now == expected)
        return {};
    QStringList wrong;
    if (a.now.contains(a.id))
        wrong << rowName(a.before, a.list, a.id) + QStringLiteral(", the row clicked, is still there");
    for (const QString& other : a.was)
        if (other != a.id && !a.now.contains(other))
            wrong << rowName(a.before, a.list, other) + QStringLiteral(" went");
    for (const QString& other : a.now)
        if (!a.was.contains(other))
            wrong << rowName(a.after, a.list, other) + QStringLiteral(" came");
    if (wrong.isEmpty())
        wrong << QStringLiteral("the rows read %1, were %2").arg(listed(a.after.value(a.list)), listed(a.before.value(a.list)));
    return wrong.join(QStringLiteral("; "));
}

// The list holds nothing.
QString listEmpty(const Asking& a)
{
    return a.now.isEmpty() ? QString() : QStringLiteral("%1 rows left: %2").arg(a.now.size()).arg(listed(a.after.value(a.list)));
}

// The row clicked is pinned (or unpinned) once, the others as they were.
QString pinFlipped(const Asking& a)
{
    const auto pinned = [&](const QJsonObject& values, const QString& which) -> std::optional<bool> {
        const qsizetype at = rowIds(values, a.list).indexOf(which);
        if (at < 0)
            return std::nullopt;
        return values.value(a.list).toArray().at(at).toObject().value(QStringLiteral("pinned")).toBool();
    };
    if (a.id.isEmpty() || !pinned(a.before, a.id))
        return QStringLiteral("the walk can't tell the row it was clicked in (\"%1\")").arg(a.row);
    QStringList wrong;
    const auto then = pinned(a.before, a.id), later = pinned(a.after, a.id);
    if (!later)
        wrong << rowName(a.before, a.list, a.id) + QStringLiteral(", the row clicked, is gone");
    else if (*later == *then)
        wrong << rowName(a.after, a.list, a.id) + (*later ? QStringLiteral(" is still pinned") : QStringLiteral(" is still not pinned"));
    for (const QString& other : a.was)
        if (other != a.id && pinned(a.after, other) != pinned(a.before, other))
            wrong << rowName(a.before, a.list, other) + QStringLiteral(", another row, changed");
    return wrong.join(QStringLiteral("; "));
}

// The one row more the list holds, in `made`; else what came instead.
QString addedRow(const Asking& a, QJsonObject& made)
{
    QJsonArray added;
    const QJsonArray rows = a.after.value(a.list).toArray();
    for (qsizetype i = 0; i < a.now.size(); ++i)
        if (!a.was.contains(a.now.at(i)))
            added << rows.at(i);
    if (added.size() != 1)
        return QStringLiteral("%1 rows came: %2").arg(added.size()).arg(listed(added));
    made = added.first().toObject();
    return {};
}

// One row more, of the text typed.
QString rowAdded(const Asking& a)
{
    QJsonObject made;
    if (const QString wrong = addedRow(a, made); !wrong.isEmpty())
        return wrong;
    const QString title = made.value(QStringLiteral("title")).toString();
    return title.contains(kTyped, Qt::CaseInsensitive) ? QString()
                                                       : QStringLiteral("the row made reads “%1”, not “%2”").arg(title, kTyped);
}

// One reminder more, due at the time typed.
QString dueTyped(const Asking& a)
{
    QJsonObject made;
    if (const QString wrong = addedRow(a, made); !wrong.isEmpty())
        return wrong;
    const QString title = made.value(QStringLiteral("title")).toString();
    // Tomorrow at nine, local time, as typed.
    const QDateTime due = QDateTime::fromString(made.value(QStringLiteral("due")).toString(), Qt::ISODate).toLocalTime();
    const QDateTime expected(QDate::currentDate().addDays(1), QTime(9, 0));
    QStringList wrong;
    if (due != expected || !made.value(QStringLiteral("hasTime")).toBool())
        wrong << QStringLiteral("it is due %1%2, not %3")
                     .arg(due.isValid() ? due.toString(QStringLiteral("ddd yyyy-MM-dd HH:mm")) : QStringLiteral("never"),
                          made.value(QStringLiteral("hasTime")).toBool() ? QString() : QStringLiteral(" (no time of day)"),
                          expected.toString(QStringLiteral("ddd yyyy-MM-dd HH:mm")));
    if (title.compare(QStringLiteral("walk judged"), Qt::CaseInsensitive) != 0)
        wrong << QStringLiteral("its title reads “%1”, not “walk judged”").arg(title);
    return wrong.join(QStringLiteral("; "));
}

// The file of the row clicked, and no other, is what the desktop was asked to show ("opened":
// what the desktop was asked to open or show, in order).
QString revealedRow(const Asking& a)
{
    const QJsonArray was = a.before.value(a.list).toArray(), now = a.after.value(a.list).toArray();
    QStringList shown;
    for (qsizetype i = was.size(); i < now.size(); ++i)
        shown << QUrl(now.at(i).toString()).toLocalFile();
    if (a.row.isEmpty())
        return QStringLiteral("the walk can't tell the file it was clicked for");
    return shown == QStringList{a.row} ? QString()
                                       : QStringLiteral("the desktop was asked to show %1, not %2")
                                             .arg(shown.isEmpty() ? QStringLiteral("nothing") : shown.join(QStringLiteral(", ")), a.row);
}

// The settings file holds what the switch shows.
QString switchStored(const Asking& a)
{
    const std::optional<Control> shown = a.shown(a.c.path);
    if (!shown || !shown->checked)
        return QStringLiteral("the switch isn't there to read");
    const bool on = *shown->checked;
    if (a.c.checked && *a.c.checked == on)
        return QStringLiteral("the switch still shows %1").arg(on ? QStringLiteral("on") : QStringLiteral("off"));
    const QJsonObject s0 = a.before.value(QStringLiteral("settings")).toObject(), s1 = a.after.value(QStringLiteral("settings")).toObject();
    // A tab's switch in the settings' list of tabs shows the tab: hidden is its setting.
    if (!a.row.isEmpty()) {
        const QString key = a.before.value(QStringLiteral("tabTitles")).toObject().value(a.row).toString();
        const bool hidden = s1.value(QStringLiteral("hiddenTabs")).toArray().contains(key);
        return !key.isEmpty() && hidden != on ? QString()
                                              : QStringLiteral("the switch of “%1” shows %2, and hiddenTabs reads %3")
                                                    .arg(a.row, on ? QStringLiteral("on") : QStringLiteral("off"), listed(s1.value(QStringLiteral("hiddenTabs"))));
    }
    QStringList changed;
    for (const QString& key : s1.keys()) {
        if (key == QLatin1String("settingsPage") || s1.value(key) == s0.value(key))
            continue;
        if (s1.value(key) == QJsonValue(on))
            return {};
        changed << key + QLatin1Char('=') + QString::fromUtf8(QJsonDocument(QJsonArray{s1.value(key)}).toJson(QJsonDocument::Compact));
    }
    return QStringLiteral("the switch shows %1, and %2")
        .arg(on ? QStringLiteral("on") : QStringLiteral("off"),
             changed.isEmpty() ? QStringLiteral("no setting changed") : QStringLiteral("the settings changed read ") + changed.join(QStringLiteral(", ")));
}

// The settings file holds the value of the choice clicked, shown as the choice.
QString choiceStored(const Asking& a)
{
    const auto choice = std::find_if(kChoices.begin(), kChoices.end(), [&](const ChoiceValue& v) { return v.control.match(name(a.c)).hasMatch(); });
    if (choice == kChoices.end())
        return QStringLiteral("the walk knows no value for the choice “%1”").arg(name(a.c));
    const auto json = [](const QJsonValue& v) { return QString::fromUtf8(QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact)).mid(1).chopped(1); };
    const QJsonValue set = a.after.value(QStringLiteral("settings")).toObject().value(choice->key);
    const QJsonValue stored = set.isUndefined() ? choice->whenAbsent : set;
    QStringList wrong;
    if (stored.isDouble() && choice->value.isDouble() ? !qFuzzyCompare(stored.toDouble(), choice->value.toDouble()) : stored != choice->value)
        wrong << QStringLiteral("%1 reads %2%3, not %4").arg(choice->key, json(stored), set.isUndefined() ? QStringLiteral(" (unset)") : QString(), json(choice->value));
    // Shown as the choice made: the segment clicked stays down, a picker shows the item picked.
    if (a.c.kind == QLatin1String("button")) {
        const std::optional<Control> shown = a.shown(a.c.path);
        if (!shown || !shown->checked.value_or(false))
            wrong << QStringLiteral("the segment clicked doesn't show as chosen");
    } else if (a.c.kind == QLatin1String("menuitem")) {
        const std::optional<Control> picker = a.shown(a.opener);
        if (!picker || picker->text != unticked(a.c.text))
            wrong << QStringLiteral("its picker shows “%1”").arg(picker ? picker->text : QStringLiteral("nothing"));
    }
    return wrong.join(QStringLiteral("; "));
}

// The tab order saved, and the notch's tab bar, have the two tabs swapped.
QString tabMoved(const Asking& a)
{
    // The tab and the one shown next to it in the settings' list trade places: in the
    // list, in the order saved, and in the notch's tab bar, where every other tab stays.
    const auto strings = [](const QJsonValue& v) { return v.toVariant().toStringList(); };
    const QStringList pane = strings(a.before.value(QStringLiteral("paneTabs")));
    const qsizetype at = pane.indexOf(a.row);
    const int by = a.c.path.endsWith(QLatin1String("tabMoveDown")) ? 1 : -1;
    if (at < 0 || at + by < 0 || at + by >= pane.size())
        return QStringLiteral("the walk can't tell the tab it was clicked for (\"%1\" in %2)").arg(a.row, pane.join(QLatin1Char(',')));
    const QJsonObject keyOf = a.before.value(QStringLiteral("tabTitles")).toObject();
    const QString moved = keyOf.value(a.row).toString(), other = keyOf.value(pane.at(at + by)).toString();
    const auto swapped = [&](QStringList keys) {
        const qsizetype a = keys.indexOf(moved), b = keys.indexOf(other);
        if (a >= 0 && b >= 0)
            keys.swapItemsAt(a, b);
        return keys;
    };
    QStringList paneExpected = pane;
    paneExpected.swapItemsAt(at, at + by);
    QStringList wrong;
    if (const QStringList now = strings(a.after.value(QStringLiteral("paneTabs"))); now != paneExpected)
        wrong << QStringLiteral("the list shows %1, not %2").arg(now.join(QLatin1Char(',')), paneExpected.join(QLatin1Char(',')));
    const QStringList bar = strings(a.before.value(QStringLiteral("tabBar")));
    const QStringList barExpected = swapped(bar), barNow = strings(a.after.value(QStringLiteral("tabBar")));
    if (barNow != barExpected)
        wrong << QStringLiteral("the notch's tab bar shows %1, not %2").arg(barNow.join(QLatin1Char(',')), barExpected.join(QLatin1Char(',')));
    // The order saved, as far as it orders the tabs the bar shows.
    QStringList saved;
    for (const QString& key : strings(a.after.value(QStringLiteral("settings")).toObject().value(QStringLiteral("tabOrder"))))
        if (barExpected.contains(key))
            saved << key;
    if (!barExpected.isEmpty() && saved != barExpected)
        wrong << QStringLiteral("tabOrder saved orders the shown tabs %1, not %2").arg(saved.join(QLatin1Char(',')), barExpected.join(QLatin1Char(',')));
    return wrong.join(QStringLiteral("; "));
}

// What a control is for, where the walk knows it: what it must have made of the stores, read
// back value by value (the probe's "values"), matched on "<area>:<kind>:<label>" as kEffects is.
// The first that matches judges; one without a judge (a named exception) leaves the control to
// kEffects.
struct ValueRule {
    QRegularExpression pattern;
    ValueJudge judge;
    const char* list; // the store's list in "values"
    const char* what; // what the user asked for, as the report says it
};

const QList<ValueRule> kValues{
    {QRegularExpression(QStringLiteral("^later:.*(\"Delete\"$|› \"Delete\")")), rowGone, "later",
     "the note clicked deleted, the others kept"},
    {QRegularExpression(QStringLiteral("^later:.*(\"(Pin|Unpin)\"$|› \"(Pin|Unpin)\")")), pinFlipped, "later",
     "the note clicked pinned or unpinned, once"},
    {QRegularExpression(QStringLiteral("^later:field:.*/laterField")), rowAdded, "later", "a note of the text typed"},
    {QRegularExpression(QStringLiteral("^clipboard:.*(\"Delete\"$|› \"Delete\")")), rowGone, "clipboard",
     "the clip clicked deleted, the others kept"},
    {QRegularExpression(QStringLiteral("^clipboard:.*/clipboardClear")), listEmpty, "clipboard", "no clip left"},
    {QRegularExpression(QStringLiteral("^reminders:.*(\"Mark as completed\"$|› \"(Complete|Delete)[^\"]*\")")),
     rowGone, "reminders", "the reminder clicked done, the others still open"},
    {QRegularExpression(QStringLiteral("^reminders:field:.*/addField")), dueTyped, "reminders",
     "a reminder due at the time typed"},
    {QRegularExpression(QStringLiteral("^shelf:.*› \"Remove\"")), rowGone, "shelf", "the file clicked off the shelf, the others kept"},
    {QRegularExpression(QStringLiteral("^shelf:.*/shelfClear")), listEmpty, "shelf", "an empty shelf"},
    {QRegularExpression(QStringLiteral("^shelf:.*› \"Show in Files\"")), revealedRow, "opened",
     "the file clicked shown in the file manager, no other"},
    // Starting at login writes the desktop's autostart entry, not a setting (kEffects).
    {QRegularExpression(QStringLiteral("^settings_general:switch:.*/GeneralPane/SettingsGroup/SettingsCard/ColumnLayout/SettingsRow/Row\\[1\\]/SettingsToggle$")),
     nullptr, "", ""},
    {QRegularExpression(QStringLiteral("^settings_\\w+:switch:")), switchStored, "settings", "the setting stored as the switch shows it"},
    // The choices of the settings (kChoices), the segments' and swatches' and a picker's items.
    {QRegularExpression(QStringLiteral("^settings_general:(button|tap|menuitem):.*(/Row/Button(\\[\\d\\])? \"(Compact|Standard|Large)\"|/Row/Item(\\[\\d\\])?|/ComboBox › .*)$")),
     choiceStored, "settings", "the setting stored as the choice clicked, shown as the choice"},
    // A tab's arrows in the settings' list of tabs: up, then down.
    {QRegularExpression(QStringLiteral("^settings_tabs:button:.*/TabRow(\\[\\d+\\])?/.*/tabMove(Up|Down)( \"[^\"]*\")?$")), tabMoved,
     "settings", "the tab swapped with its neighbour in the order saved and in the notch's tab bar"},
};

// A value as JSON writes it.
QString jsonText(const QJsonValue& v) { return QString::fromUtf8(QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact)).mid(1).chopped(1); }

// What differs between a list of "values" read before a restart and after: a row gone or come
// (by its id, or a file's path), a field of a row changed, the rows' order; for an object (the
// settings), each key whose value changed.
QStringList differences(const QJsonValue& was, const QJsonValue& now)
{
    QStringList out;
    if (was.isObject() || now.isObject()) {
        const QJsonObject a = was.toObject(), b = now.toObject();
        QStringList keys = a.keys() + b.keys();
        keys.removeDuplicates();
        keys.sort();
        for (const QString& key : std::as_const(keys))
            if (a.value(key) != b.value(key))
                out << QStringLiteral("%1 was %2, now %3").arg(key, a.contains(key) ? jsonText(a.value(key)) : QStringLiteral("unset"), b.contains(key) ? jsonText(b.value(key)) : QStringLiteral("unset"));
        return out;
    }
    const QJsonArray a = was.toArray(), b = now.toArray();
    const auto idOf = [](const QJsonValue& row) { return row.isString() ? row.toString() : row.toObject().value(QStringLiteral("id")).toString(); };
    const auto nameOf = [](const QJsonValue& row) {
        const QJsonObject o = row.toObject();
        return QStringLiteral("“%1”").arg(row.isString() ? row.toString() : o.contains(QStringLiteral("title")) ? o.value(QStringLiteral("title")).toString()
                                                                                                                : o.value(QStringLiteral("text")).toString());
    };
    QHash<QString, QJsonValue> after;
    QStringList order0, order1;
    for (const QJsonValue& row : b)
        after.insert(idOf(row), row);
    for (const QJsonValue& row : a) {
        const QString id = idOf(row);
        if (!after.contains(id)) {
            out << nameOf(row) + QStringLiteral(" is gone");
            continue;
        }
        order0 << nameOf(row);
        const QJsonObject o0 = row.toObject(), o1 = after.value(id).toObject();
        for (const QString& key : o0.keys())
            if (o0.value(key) != o1.value(key))
                out << QStringLiteral("%1: its %2 was %3, now %4").arg(nameOf(row), key, jsonText(o0.value(key)), o1.contains(key) ? jsonText(o1.value(key)) : QStringLiteral("unset"));
    }
    QSet<QString> before;
    for (const QJsonValue& row : a)
        before.insert(idOf(row));
    for (const QJsonValue& row : b) {
        if (!before.contains(idOf(row)))
            out << nameOf(row) + QStringLiteral(" came");
        else
            order1 << nameOf(row);
    }
    if (order0 != order1)
        out << QStringLiteral("the rows were in the order %1, now %2").arg(order0.join(QStringLiteral(", ")), order1.join(QStringLiteral(", ")));
    return out;
}

} // namespace

class TestWalker : public QObject {
    Q_OBJECT

    ProbedDesktop m_desktop;
    QTemporaryDir m_folder;
    ProbedApp m_app;
    Hand* m_hand = nullptr;
    QSet<QString> m_done; // steps' keys activated already
    QSet<QString> m_doneShapes; // and their shapes
    QHash<QString, QString> m_textOf; // the text of each control listed, by its route step
    QHash<QString, QString> m_rowOf; // the row of each control listed, by its route step
    QHash<QString, QByteArray> m_sources; // what the shelved files hold as the walk starts
    QList<std::pair<QString, QString>> m_judged; // each control activated, and the rule that judged it
    QHash<QString, int> m_jobRuns; // each file action's runs so far, which take its option picks in turn
    bool m_putBack = false; // rows of the area were put back, made afresh
    QStringList m_faults;
    QString m_area;
    QString m_lastClicked; // the route step of the control the walk last clicked, while nothing else came between
    int m_stocked = 0; // the rows the area's list held as its walk began
    QStringList m_openers; // the area's controls of its first listing that were clicked, which may lead to a page
    const bool m_trace = qEnvironmentVariableIsSet("HALVANE_WALK_TRACE"); // prints each activation
    QStringList m_startFaults; // what the app logged as it started
    std::vector<std::unique_ptr<QProcess>> m_clips; // the other program's copies, kept while it owns the clipboard
    std::unique_ptr<FakeMprisPlayer> m_player; // a player on the session bus, for the media tab

    void fault(const QString& text)
    {
        m_faults << m_area + QStringLiteral(": ") + text;
        std::fprintf(stderr, "FAULT %s: %s\n", qPrintable(m_area), qPrintable(text));
    }

    QJsonObject items() { return m_app.ask("items"); }

    // What the app logged since the last look: a warning fails the walk, named by what it did.
    void checkLog(const QString& during)
    {
        if (const QStringList faults = ProbedApp::faults(m_app.newLog()); !faults.isEmpty())
            fault(during + QStringLiteral(": ") + faults.join(QStringLiteral(" | ")));
    }

    // What a user can act on now: the items, and the shortcuts the shown windows answer.
    QList<Control> controls()
    {
        const QJsonObject all = items();
        QList<Control> out = ProbedControls::controls(all);
        for (const QJsonValue& v : all.value(QStringLiteral("shortcuts")).toArray()) {
            Control c;
            c.path = v.toObject().value(QStringLiteral("path")).toString();
            c.keys = v.toObject().value(QStringLiteral("keys")).toString();
            c.kind = QStringLiteral("key");
            c.text = c.keys;
            out << c;
        }
        return out;
    }

    // The controls once what a change set moving has come to rest: rows that slide to their new
    // places or fade out (a reminder completed, a note deleted) are listed where they end, so a
    // row on its way out isn't taken for one still to walk.
    QList<Control> restingControls()
    {
        const auto places = [](const QList<Control>& list) {
            QStringList out;
            for (const Control& c : list)
                out << QStringLiteral("%1\t%2\t%3,%4,%5,%6\t%7").arg(c.path, c.text).arg(c.rect.x()).arg(c.rect.y()).arg(c.rect.width()).arg(c.rect.height()).arg(c.at ? 1 : 0);
            return out;
        };
        QList<Control> last = controls();
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 4000) {
            wait(100);
            QList<Control> now = controls();
            if (places(now) == places(last))
                return now;
            last = std::move(now);
        }
        return last;
    }

    // The control of that path; in a menu, the one of that text too, as each menu's items share
    // their paths.
    std::optional<Control> find(const QString& path, const QString& text = {})
    {
        for (const Control& c : controls())
            if (c.path == path && (text.isEmpty() || !inPopup(path) || unticked(c.text) == text))
                return c;
        return std::nullopt;
    }

    QStringList shownWindows()
    {
        QStringList out;
        for (const auto& [id, rect] : ProbedControls::windows(items()))
            out << id;
        return out;
    }

    QRect windowRect(const QString& id)
    {
        for (const auto& [shown, rect] : ProbedControls::windows(items()))
            if (shown == id)
                return rect;
        return {};
    }

    // The files in HOME by name, size and time, so a control that writes one changes it.
    static QByteArray files()
    {
        QCryptographicHash hash(QCryptographicHash::Sha1);
        QDirIterator it(QDir::homePath(), QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            if (it.filePath().contains(QLatin1String("/.cache/")))
                continue;
            hash.addData(it.filePath().toUtf8() + QByteArray::number(it.fileInfo().size())
                         + QByteArray::number(it.fileInfo().lastModified().toMSecsSinceEpoch()));
        }
        return hash.result().toHex();
    }

    // What the user sees; `beneath` leaves the menus out, so an item of a menu that does
    // nothing reads the same once its menu has closed.
    QByteArray seen(bool beneath = false)
    {
        const QJsonObject d = m_app.ask(beneath ? "digest beneath" : "digest");
        return QJsonDocument(d).toJson(QJsonDocument::Compact) + files();
    }

    // What the user sees once it holds still: read until two readings 100 ms apart agree, so a
    // button's press spring, a hover's fade or a list's glide, which only answer the pointer, end
    // before a control's effect is judged. At most 3 s: what never rests is read as it stands.
    QByteArray seenAtRest(bool beneath = false)
    {
        QByteArray last = seen(beneath);
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 3000) {
            wait(100);
            QByteArray now = seen(beneath);
            if (now == last)
                return now;
            last = std::move(now);
        }
        return last;
    }

    // Runs `halvane <link>` as another program would; the running app takes it.
    static void link(const QString& url)
    {
        QProcess second;
        second.start(TestPaths::binary(), {url});
        second.waitForFinished(10000);
    }

    // The notch's window: the shown one that is none of the app's other windows.
    QString notchWindow()
    {
        for (const QString& id : shownWindows())
            if (!kWindows.contains(id))
                return id;
        return {};
    }

    bool notchOpen() { return ProbedControls::notchOpen(items()); }

    // A window of the desktop's kind shows (a file chooser is no scene of the app's).
    bool askedForFile()
    {
        const QJsonArray windows = items().value(QStringLiteral("windows")).toArray();
        return std::any_of(windows.begin(), windows.end(), [](const QJsonValue& w) { return !w.toObject().value(QStringLiteral("quick")).toBool(); });
    }

    // No window open but the notch, closed, on its tabs, and the pointer away from it.
    void settle()
    {
        m_hand->move(300, 900);
        m_app.ask("dismiss");
        m_app.ask("reset");
        m_app.ask("close");
        if (notchOpen())
            link(QStringLiteral("halvane://close"));
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const QStringList shown = shownWindows();
                return !notchOpen()
                    && std::none_of(kWindows.begin(), kWindows.end(), [&](const QString& id) { return shown.contains(id); });
            }(),
            5000);
        wait(150);
    }

    bool waitForWindow(const QString& id)
    {
        return QTest::qWaitFor([&] { return shownWindows().contains(id) && !windowRect(id).isEmpty(); }, 8000);
    }

    // Some control of the area shows (a shortcut alone answers before the view has loaded).
    bool showing(const Area& area)
    {
        const QList<Control> all = controls();
        return std::any_of(all.begin(), all.end(), [&](const Control& c) {
            return area.holds(c.path) && !c.path.startsWith(QLatin1String("notch/Overlay/")) && c.kind != QLatin1String("key");
        });
    }

    // Clicks the control whose path holds `part` and not `not`; false when none shows.
    bool clickOn(const QString& part, const QString& other = {})
    {
        for (const Control& c : controls())
            if (c.path.contains(part) && (other.isEmpty() || !c.path.contains(other)) && c.at) {
                m_hand->click(c.at->x(), c.at->y());
                return true;
            }
        return false;
    }

    // Opens the area afresh, as a user reaches it; false when it didn't show.
    bool open(const Area& area)
    {
        settle();
        checkLog(QStringLiteral("closing what the walk opened"));
        if (area.kind == Area::Window) {
            const QHash<QString, QByteArray> actions{{QStringLiteral("settings"), "settings"},
                                                     {QStringLiteral("welcome"), "welcome"},
                                                     {QStringLiteral("feedback"), "sendFeedback"},
                                                     {QStringLiteral("editor"), "capture"}};
            // Each opening finds the tabs where the walk first found them: a move walked before
            // leaves a widget's row (and its menu) where a built-in's was.
            if (area.name == QLatin1String("settings_tabs"))
                m_app.ask("tabOrderReset");
            m_app.ask("perform " + actions.value(area.key));
            if (!waitForWindow(area.key))
                return false;
            // The settings open on the page last shown: the pane's row in the sidebar picks it.
            if (!area.paneTitle.isEmpty()
                && !QTest::qWaitFor(
                    [&] {
                        for (const Control& c : controls())
                            if (c.path.contains(QLatin1String("/SidebarRow")) && c.text == area.paneTitle && c.at) {
                                if (c.chosen)
                                    return true;
                                m_hand->click(c.at->x(), c.at->y());
                                wait(200);
                            }
                        return false;
                    },
                    8000))
                return false;
            return QTest::qWaitFor(
                [&] {
                    if (area.pane.isEmpty())
                        return showing(area);
                    const QList<Control> all = controls();
                    return std::any_of(all.begin(), all.end(), [&](const Control& c) { return c.path.contains(QLatin1Char('/') + area.pane + QLatin1Char('/')); });
                },
                5000);
        }
        if (area.kind == Area::Studio || area.kind == Area::Gallery)
            m_app.ask("perform newWidget");
        else
            // The notch's header and tab bar are walked on the last tab, so each tab button but
            // the last goes to another tab.
            link(QStringLiteral("halvane://open?tab=") + (area.kind == Area::Chrome ? kTabs.last() : area.key));
        if (!QTest::qWaitFor([&] { return notchOpen(); }, 8000))
            return false;
        // The pointer over the open notch keeps it open.
        const QRect r = windowRect(notchWindow());
        m_hand->move(r.center().x(), r.top() + 60);
        wait(300);
        if (area.kind == Area::Command) {
            m_hand->key(QStringLiteral("ctrl+k"));
        } else if ((area.kind == Area::Studio || area.kind == Area::Gallery) && !QTest::qWaitFor([&] { return showing(area); }, 1500)) {
            // The studio's mode buttons switch between the gallery and building with AI.
            const bool clicked = QTest::qWaitFor(
                [&] {
                    return area.kind == Area::Studio ? clickOn(QStringLiteral("/buildWithAI/"))
                                                     : clickOn(QStringLiteral("/StudioModeButton/"), QStringLiteral("/buildWithAI/"));
                },
                5000);
            if (!clicked)
                return false;
        }
        // A tab may show nothing to act on (no player, an empty shelf): open is open.
        return QTest::qWaitFor([&] { return showing(area); }, area.kind == Area::Tab ? 1200 : 5000) || area.kind == Area::Tab;
    }

    // A step of a route: the control's path, and for an item of a menu its text after a tab.
    static QString routeStep(const Control& c) { return inPopup(c.path) ? c.path + QLatin1Char('\t') + unticked(c.text) : c.path; }

    std::optional<Control> findStep(const QString& step)
    {
        const QString path = step.startsWith(kHover) ? step.mid(kHover.size()) : step;
        const qsizetype tab = path.indexOf(QLatin1Char('\t'));
        return tab < 0 ? find(path) : find(path.left(tab), path.mid(tab + 1));
    }

    static bool ready(const std::optional<Control>& c) { return c && (c->at || c->scrolledAway || c->kind == QLatin1String("key")); }

    // Does the route again: hovers and clicks, until `target` (a route step) shows before a
    // click. A step that doesn't show is passed over, as what it did may have lasted (a page
    // picked, a feature turned on), and so is one whose next step shows already (a note typed
    // in the field stays in the list: typing it again would add another); false when the
    // target isn't there at the end.
    bool replay(const QStringList& route, const QString& target)
    {
        for (qsizetype i = 0; i < route.size(); ++i) {
            const QString& step = route.at(i);
            const bool hover = step.startsWith(kHover);
            if (!hover && ready(findStep(target)))
                return true;
            if (i + 1 < route.size() && ready(findStep(route.at(i + 1))))
                continue;
            std::optional<Control> c = findStep(step);
            if (c && c->scrolledAway)
                c = scrollTo(*c);
            if (!c || !c->at)
                continue;
            // The pointer rests on it first, as in the walk.
            m_hand->move(c->at->x(), c->at->y());
            wait(100);
            if (!hover)
                activate(*c);
            // Until what it shows is there (what moves in settles a moment more).
            const QString next = i + 1 < route.size() ? route.at(i + 1) : target;
            if (QTest::qWaitFor([&] { return ready(findStep(next)) || ready(findStep(target)); }, 1500))
                wait(100);
        }
        return QTest::qWaitFor([&] { return ready(findStep(target)); }, 1000);
    }

    // Closes the open menus and popups, as a click outside does, and waits until they're gone.
    void closePopups()
    {
        if (m_app.ask("closePopups").value(QStringLiteral("closed")).toInt() > 0)
            (void)QTest::qWaitFor(
                [&] {
                    const QList<Control> all = controls();
                    return std::none_of(all.begin(), all.end(), [](const Control& o) { return inPopup(o.path); });
                },
                3000);
    }

    // What shows only under the pointer (a row's open button) shows when the pointer rests on
    // its row: on the shown control that shares the most of its path, within the same row. Its
    // route may not say so: a row that slid under the pointer as another went showed it.
    bool hoverRow(const QString& target)
    {
        const QString path = findStep(target) ? QString() : target.section(QLatin1Char('\t'), 0, 0);
        const QStringList parts = path.split(QLatin1Char('/'));
        if (path.isEmpty() || parts.size() < 3)
            return false;
        std::optional<Control> best;
        qsizetype shared = parts.size() - 3; // no nearer than a sibling of the control's parent
        for (const Control& c : controls()) {
            if (!c.at || inPopup(c.path) || c.kind == QLatin1String("key"))
                continue;
            const QStringList theirs = c.path.split(QLatin1Char('/'));
            qsizetype n = 0;
            while (n < std::min(parts.size(), theirs.size()) && parts.at(n) == theirs.at(n))
                ++n;
            if (n > shared) {
                shared = n;
                best = c;
            }
        }
        if (!best)
            return false;
        // Moved onto from beside it, so the window sees the pointer arrive.
        m_hand->move(best->at->x() + 3, best->at->y());
        wait(50);
        m_hand->move(best->at->x(), best->at->y());
        return QTest::qWaitFor([&] { return ready(findStep(target)); }, 1500);
    }

    // Back on the area's tab with the notch left open, as a user leaves what a click showed over
    // it (a file's job, a dialog), until `step` shows where a press reaches it: cheaper than
    // closing the notch and opening it again. Only a tab or the tab bar: the notch's other full
    // screens are the areas themselves.
    bool backOnArea(const Area& area, const QString& step)
    {
        if ((area.kind != Area::Tab && area.kind != Area::Chrome) || !notchOpen())
            return false;
        m_app.ask("dismiss");
        m_app.ask("reset");
        closePopups();
        return QTest::qWaitFor(
            [&] {
                const auto c = findStep(step);
                return c && c->at;
            },
            1000);
    }

    // Shown, and a press reaches it: from where the walk stands when the route's last click (a
    // page's row, a tab, the control opening a menu) and the hovers after it show it, else after
    // opening the area afresh and doing its route again. An item of a menu is sought in the menu
    // its own control opens: the menus open are closed first.
    std::optional<Control> reach(const Area& area, const Step& step)
    {
        const QString target = routeStep(step.control);
        // Unless the menu open is the one the control just walked opened.
        if (inPopup(step.control.path) && (step.route.isEmpty() || step.route.last() != m_lastClicked))
            closePopups();
        m_lastClicked.clear();
        if (std::optional<Control> c = findStep(target); ready(c))
            return c;
        qsizetype last = step.route.size() - 1;
        while (last >= 0 && step.route.at(last).startsWith(kHover))
            --last;
        const QStringList tail = step.route.mid(std::max<qsizetype>(last, 0));
        const bool tailShows = last < 0 ? !tail.isEmpty() : [&] {
            const auto first = findStep(tail.first());
            return first && first->at;
        }();
        if (tailShows && replay(tail, target))
            return findStep(target);
        if (!inPopup(step.control.path) && hoverRow(target))
            return findStep(target);
        if (last >= 0 && backOnArea(area, tail.first()) && replay(tail, target))
            return findStep(target);
        if (!open(area))
            return std::nullopt;
        if (replay(step.route, target))
            return findStep(target);
        // The area may open where it was left (the settings on the page last shown): the clicks
        // of its first listing that may lead back, the one that did last time first.
        for (int i = 0; i < std::min<int>(6, int(m_openers.size())); ++i) {
            const std::optional<Control> opener = find(m_openers.at(i));
            if (!opener || !opener->at)
                continue;
            activate(*opener);
            wait(400);
            if (replay(step.route, target)) {
                m_openers.move(i, 0);
                return findStep(target);
            }
        }
        if (const QString reset = kResets.value(area.name); !reset.isEmpty() && open(area)) {
            const QList<Control> now = controls();
            const auto it = std::find_if(now.begin(), now.end(), [&](const Control& c) { return c.path.endsWith(reset) && c.at; });
            if (it != now.end()) {
                activate(*it);
                (void)restingControls();
                if (replay(step.route, target))
                    return findStep(target);
            }
        }
        return std::nullopt;
    }

    void activate(const Control& c)
    {
        if (c.kind == QLatin1String("key")) {
            m_hand->key(xKeys(c.keys));
            return;
        }
        const QPoint at = *c.at;
        if (c.kind == QLatin1String("double")) {
            m_hand->click(at.x(), at.y());
            wait(60);
            m_hand->click(at.x(), at.y());
        } else if (c.kind == QLatin1String("menuarea")) {
            m_hand->click(at.x(), at.y(), 3);
        } else if (c.kind == QLatin1String("slider")) {
            // Away from the handle, so the value moves: the middle, or off it when the handle is
            // there.
            const QPoint off = std::abs(c.position - 0.5) > 0.15 ? at : QPoint(c.rect.x() + c.rect.width() * 4 / 5, at.y());
            m_hand->click(off.x(), off.y());
        } else if (c.kind == QLatin1String("field")) {
            m_hand->click(at.x(), at.y());
            wait(80);
            m_hand->type(m_area == QLatin1String("reminders") && c.path.contains(QLatin1String("/addField")) ? kReminderTyped : kTyped);
            m_hand->key(QStringLiteral("Return"));
        } else {
            m_hand->click(at.x(), at.y());
        }
    }

    // A control scrolled out of its list, or shown in part at its edge: the wheel over the list's
    // shown part brings it in.
    std::optional<Control> scrollTo(const Control& c)
    {
        const QRect notch = windowRect(notchWindow());
        for (int i = 0; i < 8; ++i) {
            const auto now = find(c.path);
            if (!now || !(now->scrolledAway || (now->clipped && i < 3)))
                return now;
            // The pointer over the window's middle row, the wheel toward the control: over the
            // control's own window (its path's first step), not the notch's, which lies over the
            // top of another window and passes the wheel to what is under it.
            const QRect window = [&] {
                const QStringList shown = shownWindows();
                if (const QString own = c.path.section(QLatin1Char('/'), 0, 0); shown.contains(own))
                    return windowRect(own);
                for (const QString& id : shown)
                    if (const QRect r = windowRect(id); r.contains(c.rect.center().x(), r.center().y()))
                        return r;
                return notch;
            }();
            // Over the list itself: on the shown control nearest to it in the scene (a row of
            // the same list), else on the window's middle row toward it.
            QPoint over(c.rect.center().x(), std::clamp(c.rect.center().y(), window.top() + 80, window.bottom() - 40));
            qsizetype shared = 0;
            const QStringList parts = c.path.split(QLatin1Char('/'));
            for (const Control& o : controls()) {
                if (!o.at || inPopup(o.path) || o.kind == QLatin1String("key"))
                    continue;
                const QStringList theirs = o.path.split(QLatin1Char('/'));
                qsizetype n = 0;
                while (n < std::min(parts.size(), theirs.size()) && parts.at(n) == theirs.at(n))
                    ++n;
                if (n > shared && n >= parts.size() - 3) {
                    shared = n;
                    over = *o.at;
                }
            }
            m_hand->move(over.x(), over.y());
            wait(50);
            const int notches = (c.rect.center().y() > window.center().y() ? 1 : -1) * (now->scrolledAway ? 3 : 1);
            m_hand->wheel(notches);
            wait(250);
            // Brought under something that covers it (a bar over the list's edge): back as it was.
            if (const auto moved = find(c.path); now->at && moved && !moved->scrolledAway && !moved->at) {
                m_hand->wheel(-notches);
                wait(250);
                return find(c.path);
            }
        }
        return find(c.path);
    }

    QJsonObject stores() { return m_app.ask("stores"); }

    QJsonObject values() { return m_app.ask("values"); }

    // The values a rule reads: the stores', and for "opened" what the desktop was asked to open.
    QJsonObject valuesFor(const ValueRule* rule)
    {
        QJsonObject out = values();
        if (rule && qstrcmp(rule->list, "opened") == 0)
            out.insert(QStringLiteral("opened"), m_app.ask("digest beneath").value(QStringLiteral("opened")));
        return out;
    }

    // The rule that judges the control by the value it was asked for; none where nothing more
    // than a change is known.
    static const ValueRule* valueRuleOf(const QString& area, const Control& c, const QString& label)
    {
        const QString line = area + QLatin1Char(':') + c.kind + QLatin1Char(':') + label;
        for (const ValueRule& rule : kValues)
            if (rule.pattern.match(line).hasMatch())
                return rule.judge ? &rule : nullptr;
        return nullptr;
    }

    // The row a step acts on: the control's own, or for an item of a menu the row of the control
    // that opened the menu, as it shows now beneath it.
    QString rowOfStep(const Step& step, const Control& c)
    {
        if (!c.row.isEmpty())
            return c.row;
        for (auto it = step.route.rbegin(); it != step.route.rend(); ++it)
            if (!it->startsWith(kHover)) {
                const auto opener = findStep(*it);
                return opener && !opener->row.isEmpty() ? opener->row : m_rowOf.value(*it);
            }
        return {};
    }

    // Empty when the stores hold what the control was asked for; else what they hold instead.
    // `opener` is the route step of the control that opened the menu an item is picked in.
    QString misjudged(const ValueRule& rule, const QString& row, const Control& c, const QString& opener, const QJsonObject& before,
                      const QJsonObject& after)
    {
        const QString list = QString::fromLatin1(rule.list);
        return rule.judge(Asking{list, row, c, opener, before, after, [this](const QString& step) { return findStep(step); },
                                 rowIds(before, list), rowIds(after, list), row.toUpper()});
    }

    // The store a control's known effect lands in; empty when none is known.
    static QString effectOf(const QString& area, const Control& c, const QString& label)
    {
        const QString line = area + QLatin1Char(':') + c.kind + QLatin1Char(':') + label;
        for (const auto& [pattern, store] : kEffects)
            if (pattern.match(line).hasMatch())
                return store; // the first that matches: empty for a named exception
        return {};
    }

    QJsonObject job() { return values().value(QStringLiteral("job")).toObject(); }

    static bool holds(const QJsonValue& now, const QJsonValue& wanted)
    {
        return now.isDouble() && wanted.isDouble() ? std::abs(now.toDouble() - wanted.toDouble()) < 1e-6 : now == wanted;
    }

    static QString json(const QJsonValue& v)
    {
        return QString::fromUtf8(QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
    }

    // Types the text key by key, its stops and commas too.
    void typeText(const QString& text)
    {
        for (const QChar c : text) {
            if (c == QLatin1Char('.'))
                m_hand->key(QStringLiteral("period"));
            else if (c == QLatin1Char(','))
                m_hand->key(QStringLiteral("comma"));
            else
                m_hand->type(QString(c));
            wait(10);
        }
    }

    // Sets one option of the open job as a user does, and waits until the job holds it. What the
    // report calls the step (` › "25%"`); a fault says so when the job doesn't take it.
    QString pickOption(const Pick& pick, const QString& label)
    {
        // Read where the panel has come to rest: a choice just made shows others (a mode's
        // values) that move the row's segments.
        (void)restingControls();
        const QJsonObject start = job();
        std::optional<Control> control;
        (void)QTest::qWaitFor(
            [&] {
                QList<Control> found;
                for (const Control& c : controls()) {
                    const QString last = c.path.section(QLatin1Char('/'), -1);
                    const bool fits = pick.kind == Pick::Segment ? last == QStringLiteral("segment_") + pick.control
                        : pick.kind == Pick::OtherFormat
                        ? last.startsWith(QLatin1String("segment_")) && !c.chosen && kFormats.contains(last.mid(8)) && last != QLatin1String("segment_HEIC")
                        : pick.kind == Pick::Later ? c.path.endsWith(pick.control)
                                                   : c.kind == (pick.kind == Pick::Field ? QLatin1String("field") : QLatin1String("slider")) && c.path.contains(pick.control);
                    if (fits && c.at)
                        found << c;
                }
                std::sort(found.begin(), found.end(), [](const Control& a, const Control& b) { return a.rect.x() < b.rect.x(); });
                if (found.size() > pick.nth)
                    control = found.at(pick.nth);
                return control.has_value();
            },
            3000);
        const QString text = pick.value.isDouble() ? QString::number(pick.value.toDouble()) : pick.value.toString();
        QString step = pick.kind == Pick::Segment ? QStringLiteral(" › \"%1\"").arg(pick.control)
            : pick.kind == Pick::OtherFormat      ? QStringLiteral(" › a format other than the one offered")
            : pick.kind == Pick::Field            ? QStringLiteral(" › \"%1\": typed \"%2\"").arg(pick.name, text)
            : pick.kind == Pick::Slider           ? QStringLiteral(" › the \"%1\" slider").arg(pick.name)
                                                  : QStringLiteral(" › the first file's arrow later");
        if (!control) {
            fault(label + step + QStringLiteral(": not shown where a press reaches it"));
            return step;
        }
        m_hand->move(control->at->x(), control->at->y());
        wait(100);
        QJsonValue wanted = pick.value;
        if (pick.kind == Pick::Slider) {
            m_hand->click(control->rect.x() + int(control->rect.width() * pick.at), control->at->y());
        } else if (pick.kind == Pick::Field) {
            m_hand->click(control->at->x(), control->at->y());
            wait(100);
            m_hand->key(QStringLiteral("ctrl+a"));
            typeText(text);
        } else {
            m_hand->click(control->at->x(), control->at->y());
        }
        if (pick.kind == Pick::OtherFormat) {
            wanted = control->path.section(QStringLiteral("/segment_"), 1);
            step = QStringLiteral(" › \"%1\"").arg(wanted.toString());
        } else if (pick.kind == Pick::Later) {
            QJsonArray files = start.value(QStringLiteral("files")).toArray();
            if (files.size() >= 2) {
                const QJsonValue first = files.takeAt(0);
                files.insert(1, first);
            }
            wanted = files;
        }
        QJsonValue now;
        const bool taken = QTest::qWaitFor(
            [&] {
                now = job().value(pick.option);
                return pick.kind == Pick::Slider ? !holds(now, start.value(pick.option)) : holds(now, wanted);
            },
            3000);
        if (pick.kind == Pick::Slider)
            step += QStringLiteral(" at %1%").arg(int(now.toDouble() * 100));
        if (!taken)
            fault(label + step + QStringLiteral(": picked, but the job's %1 reads %2%3").arg(pick.option, json(now), pick.kind == Pick::Slider ? QStringLiteral(" as before") : QStringLiteral(", not ") + json(wanted)));
        return step;
    }

    // The file action's job a step opened, if one shows its options: the options set as a user
    // sets them, its Run pressed as a user presses it, and what the run made judged: a file of
    // the kind the action makes (read by its content), or the text it reads out, made as the
    // options asked, and every shelved file as it was.
    void runJob(const QString& label)
    {
        QJsonObject job = this->job();
        const QString action = job.value(QStringLiteral("action")).toString();
        if (action.isEmpty())
            return;
        QString run = label;
        if (const QList<QList<Pick>> plans = kOptionPicks.value(action); !plans.isEmpty() && job.value(QStringLiteral("phase")).toInt() == 0) {
            const QList<Pick> picks = plans.at(m_jobRuns[action]++ % plans.size());
            // A range is picked once the job knows the file's length, which it reads as it opens.
            if (std::any_of(picks.begin(), picks.end(), [](const Pick& p) { return p.option.startsWith(QLatin1String("range")); })
                && !QTest::qWaitFor([&] { return this->job().value(QStringLiteral("videoDuration")).toDouble() > 0; }, 5000))
                fault(label + QStringLiteral(": its job never reads the file's length"));
            for (const Pick& pick : picks)
                run += pickOption(pick, run);
        }
        run += QStringLiteral(" › Run");
        // A conversion makes the format chosen in its options.
        const QString option = action == QLatin1String("convert") ? QStringLiteral("format")
            : action == QLatin1String("convertAudio")             ? QStringLiteral("audioFormat")
                                                                  : QString();
        job = this->job();
        const QString chosen = option.isEmpty() ? QString() : job.value(option).toString();
        const QString expected = chosen.isEmpty() ? kOutputs.value(action) : kFormats.value(chosen, chosen);
        const QString what = expected == QLatin1String("text") ? QStringLiteral("the text the file holds, the files as they were")
                                                               : QStringLiteral("a new %1 file, the files as they were").arg(expected);
        m_judged.append({QStringLiteral("value: ") + what, run});
        std::optional<Control> runButton;
        // One with nothing to choose runs as it is picked (a text read out, a background taken
        // away): no Run to press.
        if (job.value(QStringLiteral("phase")).toInt() != 0) {
        } else if (!QTest::qWaitFor(
                       [&] {
                           for (const Control& c : controls())
                               if (c.path.contains(QLatin1String("/runButton")) && c.at) {
                                   runButton = c;
                                   return true;
                               }
                           return false;
                       },
                       5000)) {
            fault(label + QStringLiteral(": its job shows no Run a press reaches"));
            return;
        } else {
            m_hand->move(runButton->at->x(), runButton->at->y());
            wait(100);
            m_hand->click(runButton->at->x(), runButton->at->y());
        }
        (void)QTest::qWaitFor(
            [&] {
                job = this->job();
                const int phase = job.value(QStringLiteral("phase")).toInt();
                return phase == 2 || phase == 3; // done or failed
            },
            60000);
        QStringList wrong;
        const int phase = job.value(QStringLiteral("phase")).toInt();
        if (expected.isEmpty())
            wrong << QStringLiteral("the walk knows no output for the action “%1”").arg(action);
        if (phase == 3)
            wrong << QStringLiteral("the run failed: ") + job.value(QStringLiteral("failure")).toString();
        else if (phase != 2)
            wrong << QStringLiteral("the run never ended (phase %1)").arg(phase);
        const QStringList results = job.value(QStringLiteral("results")).toVariant().toStringList();
        if (phase == 2 && expected == QLatin1String("text") && !job.value(QStringLiteral("hasText")).toBool())
            wrong << QStringLiteral("it gave no text");
        if (phase == 2 && expected != QLatin1String("text") && results.isEmpty())
            wrong << QStringLiteral("it made no file");
        static const QMimeDatabase types;
        for (const QString& result : results) {
            const QFileInfo made(result);
            const QMimeType type = types.mimeTypeForFile(result, QMimeDatabase::MatchContent);
            if (!made.exists() || made.size() == 0)
                wrong << QStringLiteral("%1 is missing or empty").arg(result);
            else if (m_sources.contains(result))
                wrong << QStringLiteral("it wrote over %1").arg(made.fileName());
            else if (expected.endsWith(QLatin1Char('/')) ? !type.name().startsWith(expected) : !type.inherits(expected))
                wrong << QStringLiteral("%1 holds %2").arg(made.fileName(), type.name());
        }
        for (const auto& [file, hash] : sourceHashes().asKeyValueRange())
            if (m_sources.value(file) != hash) {
                wrong << QStringLiteral("the shelved %1 changed").arg(QFileInfo(file).fileName());
                // Told once: the runs after it are judged by what they do themselves.
                m_sources.insert(file, hash);
            }
        if (!wrong.isEmpty())
            fault(run + QStringLiteral(": asked for ") + what + QStringLiteral(", but ") + wrong.join(QStringLiteral("; ")));
        // What each option asked of the files made, read from the files.
        const auto [asked, mismade] = JobJudges::judge(job, results);
        QStringList rules;
        for (const JobJudges::Asked& one : asked) {
            m_judged.append({QStringLiteral("value: ") + one.rule, run + QStringLiteral(": ") + one.option});
            rules << one.rule;
        }
        if (phase == 2 && !mismade.isEmpty())
            fault(run + QStringLiteral(": asked for ") + rules.join(QStringLiteral("; ")) + QStringLiteral(", but ") + mismade.join(QStringLiteral("; ")));
        checkLog(label + QStringLiteral(" › Run"));
    }

    // The shelf's Actions pill, which offers what fits every file on it: none fits a picture, a
    // PDF, a sound and a video together, so it is walked on two pictures, each of its items run
    // and judged as a tile's are. The number of controls activated.
    int walkActionsPill(const Area& area)
    {
        if (area.key != QLatin1String("shelf") || !open(area))
            return 0;
        int activated = 0;
        // Emptied as a user empties it, with its Clear.
        const QList<Control> shown = controls();
        if (const auto clear = std::find_if(shown.begin(), shown.end(), [](const Control& c) { return c.path.contains(QLatin1String("/shelfClear")) && c.at; });
            clear != shown.end()) {
            m_hand->click(clear->at->x(), clear->at->y());
            ++activated;
        }
        if (!QTest::qWaitFor([&] { return rowIds(values(), QStringLiteral("shelf")).isEmpty(); }, 5000))
            fault(QStringLiteral("the shelf's Clear leaves %1").arg(listed(values().value(QStringLiteral("shelf")))));
        for (const QString& file : pillFiles())
            m_app.ask("shelve " + file.toUtf8());
        const auto pill = [&]() -> std::optional<Control> {
            for (const Control& c : controls())
                if (c.path.contains(QLatin1String("/shelfActions")) && c.at)
                    return c;
            return std::nullopt;
        };
        const auto items = [&] {
            QList<Control> out;
            for (const Control& c : controls())
                if (inPopup(c.path) && c.kind == QLatin1String("menuitem"))
                    out << c;
            return out;
        };
        // Opens the pill's menu as a user does, on the shelf tab as it stands.
        const auto openMenu = [&] {
            m_app.ask("reset");
            closePopups();
            std::optional<Control> p;
            if (!QTest::qWaitFor([&] { p = pill(); return p.has_value(); }, 5000))
                return false;
            m_hand->move(p->at->x(), p->at->y());
            wait(100);
            m_hand->click(p->at->x(), p->at->y());
            return QTest::qWaitFor([&] { return !items().isEmpty(); }, 3000);
        };
        if (!openMenu()) {
            fault(QStringLiteral("the shelf's Actions pill: no menu shows for two pictures on the shelf"));
            return activated;
        }
        QStringList texts;
        for (const Control& c : items())
            texts << c.text;
        for (const QString& text : std::as_const(texts)) {
            if (!openMenu()) {
                fault(QStringLiteral("the shelf's Actions pill: its menu doesn't show again for “%1”").arg(text));
                continue;
            }
            const QList<Control> now = items();
            const auto item = std::find_if(now.begin(), now.end(), [&](const Control& c) { return c.text == text && c.at; });
            if (item == now.end()) {
                fault(QStringLiteral("the shelf's Actions pill › “%1”: gone from its menu").arg(text));
                continue;
            }
            const QString label = QStringLiteral("the shelf's Actions pill › \"") + text + QLatin1Char('"');
            m_hand->move(item->at->x(), item->at->y());
            wait(100);
            m_hand->click(item->at->x(), item->at->y());
            activated += 2;
            if (!QTest::qWaitFor([&] { return !values().value(QStringLiteral("job")).toObject().value(QStringLiteral("action")).toString().isEmpty(); }, 5000)) {
                m_judged.append({QStringLiteral("value: a job for both files"), label});
                fault(label + QStringLiteral(": no job opened"));
                continue;
            }
            runJob(label);
            checkLog(label);
        }
        return activated;
    }

    // A key pressed, judged by what it was pressed for: `check` reads the stores and says what
    // is wrong, empty once it holds. Listed with the controls it judged.
    void judgeKey(const QString& label, const char* what, const std::function<QString(const QJsonObject&)>& check)
    {
        m_judged.append({QStringLiteral("value: ") + QLatin1String(what), label});
        QString wrong;
        if (!QTest::qWaitFor(
                [&] {
                    wrong = check(values());
                    return wrong.isEmpty();
                },
                5000))
            fault(label + QStringLiteral(": asked for ") + QLatin1String(what) + QStringLiteral(", but ") + wrong);
        checkLog(label);
    }

    // The keys a field or a window takes that no control lists: the command bar's arrows, Return
    // and Escape, the notch's Escape, the feedback form's Escape, the settings' and the editor's
    // keys (below). Each pressed as a user does and
    // judged by what it is for. The number of keys pressed.
    int walkKeys(const Area& area)
    {
        if (area.name == QLatin1String("settings_general"))
            return walkSettingsKeys(area);
        if (area.name == QLatin1String("editor_canvas"))
            return walkEditorKeys(area);
        if (area.kind == Area::Window && area.key == QLatin1String("feedback")) {
            if (!open(area))
                return 0;
            // The keys go to the window a user typed in: its message field clicked first.
            const QList<Control> shown = controls();
            const auto field = std::find_if(shown.begin(), shown.end(), [](const Control& c) {
                return c.path.startsWith(QLatin1String("feedback/")) && c.kind == QLatin1String("field") && c.at;
            });
            if (field != shown.end()) {
                m_hand->click(field->at->x(), field->at->y());
                wait(200);
            }
            m_hand->key(QStringLiteral("Escape"));
            judgeKey(QStringLiteral("feedback window: the Escape key"), "the feedback window closed", [&](const QJsonObject&) {
                return shownWindows().contains(QStringLiteral("feedback")) ? QStringLiteral("it still shows") : QString();
            });
            return 1;
        }
        if (area.kind != Area::Command || !open(area))
            return 0;
        const auto bar = [](const QJsonObject& v) { return v.value(QStringLiteral("command")).toObject(); };
        const auto highlighted = [&](const QJsonObject& v) { return bar(v).value(QStringLiteral("selected")).toInt(); };
        // A query whose rows are tabs: the second row runs, so the row run is the one
        // highlighted, not the first.
        const QString query = QStringLiteral("s");
        m_hand->type(query);
        QJsonObject start;
        if (!QTest::qWaitFor(
                [&] {
                    start = values();
                    return bar(start).value(QStringLiteral("query")).toString() == query
                        && bar(start).value(QStringLiteral("rows")).toArray().size() >= 3;
                },
                5000)) {
            fault(QStringLiteral("the command bar: typing “%1” in its field lists %2").arg(query, listed(bar(start).value(QStringLiteral("rows")))));
            return 1;
        }
        const int count = int(bar(start).value(QStringLiteral("rows")).toArray().size());
        const int first = highlighted(start);
        m_hand->key(QStringLiteral("Down"));
        judgeKey(QStringLiteral("the command bar: the Down key"), "the highlight one row down", [&](const QJsonObject& v) {
            return highlighted(v) == (first + 1) % count ? QString() : QStringLiteral("row %1 is highlighted, was %2").arg(highlighted(v)).arg(first);
        });
        m_hand->key(QStringLiteral("Up"));
        judgeKey(QStringLiteral("the command bar: the Up key"), "the highlight one row up", [&](const QJsonObject& v) {
            return highlighted(v) == first ? QString() : QStringLiteral("row %1 is highlighted, not %2").arg(highlighted(v)).arg(first);
        });
        m_hand->key(QStringLiteral("Down"));
        QJsonObject before;
        (void)QTest::qWaitFor([&] { before = values(); return highlighted(before) == (first + 1) % count; }, 3000);
        const QJsonObject row = bar(before).value(QStringLiteral("rows")).toArray().at(highlighted(before)).toObject();
        const QString title = row.value(QStringLiteral("title")).toString();
        const QString tab = before.value(QStringLiteral("tabTitles")).toObject().value(title).toString();
        m_hand->key(QStringLiteral("Return"));
        judgeKey(QStringLiteral("the command bar: the Return key"), "the highlighted row run: its tab shown", [&](const QJsonObject& v) {
            if (row.value(QStringLiteral("group")).toString() != QLatin1String("Tab") || tab.isEmpty())
                return QStringLiteral("the row highlighted, “%1”, is no tab (%2)").arg(title, listed(bar(before).value(QStringLiteral("rows"))));
            const QJsonObject notch = v.value(QStringLiteral("notch")).toObject();
            if (bar(v).value(QStringLiteral("open")).toBool())
                return QStringLiteral("the command bar still shows");
            if (!notch.value(QStringLiteral("open")).toBool() || notch.value(QStringLiteral("tab")).toString() != tab)
                return QStringLiteral("the notch shows %1 on the tab “%2”, not “%3”")
                    .arg(notch.value(QStringLiteral("open")).toBool() ? QStringLiteral("open") : QStringLiteral("closed"),
                         notch.value(QStringLiteral("tab")).toString(), tab);
            return QString();
        });
        // Escape closes the bar, and then the notch.
        m_hand->key(QStringLiteral("ctrl+k"));
        if (!QTest::qWaitFor([&] { return bar(values()).value(QStringLiteral("open")).toBool(); }, 5000))
            fault(QStringLiteral("the command bar: Ctrl+K doesn't open it again"));
        m_hand->key(QStringLiteral("Escape"));
        judgeKey(QStringLiteral("the command bar: the Escape key"), "the command bar closed, the notch still open", [&](const QJsonObject& v) {
            if (bar(v).value(QStringLiteral("open")).toBool())
                return QStringLiteral("the command bar still shows");
            return v.value(QStringLiteral("notch")).toObject().value(QStringLiteral("open")).toBool() ? QString() : QStringLiteral("the notch closed too");
        });
        m_hand->key(QStringLiteral("Escape"));
        judgeKey(QStringLiteral("the open notch: the Escape key"), "the notch closed", [&](const QJsonObject& v) {
            return v.value(QStringLiteral("notch")).toObject().value(QStringLiteral("open")).toBool() ? QStringLiteral("it is still open") : QString();
        });
        return 6;
    }

    // The settings window from the keyboard: Tab and Shift+Tab take the focus from control to
    // control in order, the ring on each; Escape, with the notch closed, is swallowed.
    int walkSettingsKeys(const Area& area)
    {
        if (!open(area))
            return 0;
        const auto focus = [](const QJsonObject& v) { return v.value(QStringLiteral("focus")).toObject().value(QStringLiteral("settings")).toObject(); };
        const auto focused = [&](const QJsonObject& v) { return focus(v).value(QStringLiteral("item")).toString(); };
        // The focus on `expected` (or, empty, on a control not focused yet), with its ring.
        const auto on = [&](const QJsonObject& v, const QStringList& before, const QString& expected) {
            const QString item = focused(v);
            if (item.isEmpty())
                return QStringLiteral("nothing in the window has the focus");
            if (expected.isEmpty() ? before.contains(item) : item != expected)
                return QStringLiteral("the focus is on %1%2").arg(item, expected.isEmpty() ? QStringLiteral(", focused before") : QStringLiteral(", not ") + expected);
            return focus(v).value(QStringLiteral("ring")).toBool() ? QString() : QStringLiteral("%1 has the focus, but no ring shows on it").arg(item);
        };
        QStringList visited{focused(values())};
        for (int press = 1; press <= 3; ++press) {
            m_hand->key(QStringLiteral("Tab"));
            judgeKey(QStringLiteral("the settings window: the Tab key (%1 of 3)").arg(press), "the focus on the next control, its ring shown",
                     [&](const QJsonObject& v) { return on(v, visited, {}); });
            visited << focused(values());
        }
        m_hand->key(QStringLiteral("shift+Tab"));
        judgeKey(QStringLiteral("the settings window: Shift+Tab"), "the focus back on the control before, its ring shown",
                 [&](const QJsonObject& v) { return on(v, visited, visited.at(visited.size() - 2)); });
        // The Tab after it is the proof the Escape was taken: keys are taken in the order pressed.
        const QString before = focused(values());
        m_hand->key(QStringLiteral("Escape"));
        m_hand->key(QStringLiteral("Tab"));
        judgeKey(QStringLiteral("the settings window: the Escape key"), "nothing: the window still shows, the notch closed", [&](const QJsonObject& v) {
            if (!shownWindows().contains(QStringLiteral("settings")))
                return QStringLiteral("the settings window closed");
            if (v.value(QStringLiteral("notch")).toObject().value(QStringLiteral("open")).toBool())
                return QStringLiteral("the notch opened");
            return focused(v) != before ? QString() : QStringLiteral("the Tab pressed after it didn't move the focus from %1").arg(before);
        });
        return 6;
    }

    // The editor's keys: a tool's letter picks it, Escape puts back the select tool with nothing
    // selected, the editor still open.
    int walkEditorKeys(const Area& area)
    {
        if (!open(area))
            return 0;
        const auto shot = [](const QJsonObject& v) { return v.value(QStringLiteral("shot")).toObject(); };
        const auto tool = [&](const QJsonObject& v) { return shot(v).value(QStringLiteral("tool")).toString(); };
        m_hand->key(QStringLiteral("r"));
        judgeKey(QStringLiteral("the editor: the R key"), "the rectangle tool", [&](const QJsonObject& v) {
            return tool(v) == QLatin1String("rect") ? QString() : QStringLiteral("the tool is %1").arg(tool(v));
        });
        // A rectangle drawn on the canvas, selected as it is made, so Escape has a selection to clear.
        const QJsonObject canvas = m_app.ask("text canvas");
        if (const QRect r = ProbedControls::rectFrom(canvas.value(QStringLiteral("rect"))); !r.isEmpty()) {
            m_hand->move(r.center().x() - 60, r.center().y() - 40);
            m_hand->button(1, true);
            for (int i = 1; i <= 6; ++i) {
                wait(30);
                m_hand->move(r.center().x() - 60 + i * 20, r.center().y() - 40 + i * 13);
            }
            m_hand->button(1, false);
            (void)QTest::qWaitFor([&] { return !shot(values()).value(QStringLiteral("selection")).toString().isEmpty(); }, 3000);
        }
        const bool selected = !shot(values()).value(QStringLiteral("selection")).toString().isEmpty();
        m_hand->key(QStringLiteral("Escape"));
        judgeKey(QStringLiteral("the editor: the Escape key") + (selected ? QStringLiteral(" (a mark selected)") : QString()),
                 "the select tool, nothing selected, the editor still open", [&](const QJsonObject& v) {
                     QStringList wrong;
                     if (tool(v) != QLatin1String("select"))
                         wrong << QStringLiteral("the tool is %1").arg(tool(v));
                     if (!shot(v).value(QStringLiteral("selection")).toString().isEmpty() || !shot(v).value(QStringLiteral("selectedText")).toString().isEmpty())
                         wrong << QStringLiteral("a mark is still selected");
                     // Read once the select tool shows the key was taken.
                     if (wrong.isEmpty() && !shownWindows().contains(QStringLiteral("editor")))
                         wrong << QStringLiteral("the editor closed");
                     return wrong.join(QStringLiteral("; "));
                 });
        return 2;
    }

    // A control activated, as its judges after the activation read it.
    struct Activation {
        const Area& area;
        const Step& step;
        Control c;
        bool menuItem = false; // an item of a menu: what shows beneath it is what it changed
        QByteArray before = {}; // what the user saw before it
        const ValueRule* rule = nullptr;
        QString row = {}; // the row it acts on, for a value's rule
        QString opener = {}; // the route step of the control that opened its menu
        QJsonObject valuesBefore = {};
        QString effect = {}; // the store that must read differently, where only that is known
        QJsonObject storesBefore = {};
        const char* quiet = nullptr; // why nothing need show
        int extra = 0; // what its judges activated besides it (a job's Run)

        bool key() const { return c.kind == QLatin1String("key"); }
    };

    // The app still runs after it; else the walk goes on with the app started again.
    bool stillRunning(Activation& a)
    {
        if (m_app.alive())
            return true;
        fault(a.step.label + QStringLiteral(": the app ") + m_app.exitDescription());
        checkLog(a.step.label);
        if (!m_app.start(TestPaths::binary(), m_folder.path()))
            fault(a.step.label + QStringLiteral(": the app doesn't start again"));
        return false;
    }

    // The UI thread answers within the walk's bound of its own time.
    bool answering(Activation& a)
    {
        const auto answer = m_app.responsive();
        if (m_trace)
            std::printf("    answered in %s\n", qPrintable(ProbedApp::describe(answer)));
        if (!answer || answer->ownMs > ProbedApp::kStallMs)
            fault(a.step.label + QStringLiteral(": the UI thread took %1 to answer").arg(ProbedApp::describe(answer)));
        return true;
    }

    // Something the user sees changed, where nothing more is known of the control: where the
    // effect is known, its store judges it, not the scene.
    bool somethingChanged(Activation& a)
    {
        QByteArray after = seenAtRest(a.menuItem);
        if (after != a.before || !a.effect.isEmpty() || a.rule || a.quiet || a.c.chosen)
            return true;
        // What a busy machine is slow to show: waited for, as long as it may take.
        const auto changes = [&](int ms) {
            return QTest::qWaitFor(
                [&] {
                    after = seenAtRest(a.menuItem);
                    return after != a.before;
                },
                ms);
        };
        // Once more from a fresh listing, in case the press came while the scene moved.
        if (const auto again = findStep(routeStep(a.c)); !changes(2000) && again && (again->at || a.key())) {
            activate(*again);
            changes(3000);
        }
        // What an earlier click left in place may be what this one shows (the Studio opened
        // by "Browse Gallery…" still up when "New Widget…" is pressed): pressed once more
        // with the area opened afresh, where it must show something.
        if (after == a.before && open(a.area)) {
            std::optional<Control> fresh = reach(a.area, a.step);
            if (fresh && !a.key() && (fresh->scrolledAway || (fresh->clipped && fresh->kind == QLatin1String("slider"))))
                fresh = scrollTo(*fresh);
            // The pointer on it and the scene at rest (a list still gliding from the wheel)
            // before the scene is read.
            if (fresh && fresh->at && !a.key()) {
                m_hand->move(fresh->at->x(), fresh->at->y());
                (void)restingControls();
                fresh = findStep(routeStep(*fresh));
            }
            if (fresh && (fresh->at || a.key())) {
                if (m_trace)
                    std::printf("    pressed again in the area opened afresh\n");
                a.before = seenAtRest(a.menuItem);
                activate(*fresh);
                wait(100);
                changes(5000);
            }
        }
        if (after == a.before)
            fault(a.step.label + QStringLiteral(" (") + a.c.kind + QStringLiteral("): nothing changed"));
        return true;
    }

    // A choice picked is the choice made; a control that opened a menu (its "on" a state of
    // what the menu sets) is none. One that asks the desktop for a file first (the background's
    // own picture) is made by the file picked, and the walk cancels the chooser.
    bool choiceMade(Activation& a)
    {
        const QList<Control> shownNow = controls();
        const bool openedMenu = std::any_of(shownNow.begin(), shownNow.end(), [](const Control& o) { return inPopup(o.path); });
        if (a.c.choice && !openedMenu && !askedForFile() && !inPopup(a.c.path) && a.c.kind != QLatin1String("menuarea")
            && a.c.kind != QLatin1String("double")) {
            const auto now = find(a.c.path);
            if (now && !now->chosen && !QTest::qWaitFor([&] { const auto again = find(a.c.path); return !again || again->chosen; }, 1500))
                fault(a.step.label + QStringLiteral(": picked, but not made the choice"));
        }
        return true;
    }

    // What the user asked for is what the store holds. A choice made already, picked again (a
    // menu's ticked item), changes nothing.
    bool valueStored(Activation& a)
    {
        if (!a.rule || a.c.chosen)
            return true;
        QString wrong;
        if (!QTest::qWaitFor(
                [&] {
                    wrong = misjudged(*a.rule, a.row, a.c, a.opener, a.valuesBefore, valuesFor(a.rule));
                    return wrong.isEmpty();
                },
                5000))
            fault(a.step.label + QStringLiteral(": asked for ") + QLatin1String(a.rule->what) + QStringLiteral(", but ") + wrong);
        return true;
    }

    // Where only its store is known, the store reads differently.
    bool storeChanged(Activation& a)
    {
        if (!a.effect.isEmpty() && !a.c.chosen
            && !QTest::qWaitFor([&] { return stores().value(a.effect) != a.storesBefore.value(a.effect); }, 5000))
            fault(a.step.label + QStringLiteral(": the ") + a.effect + QStringLiteral(" store reads the same after it"));
        return true;
    }

    // No warning in the app's log.
    bool nothingLogged(Activation& a)
    {
        if (const QStringList faults = ProbedApp::faults(m_app.newLog()); !faults.isEmpty())
            fault(a.step.label + QStringLiteral(": ") + faults.join(QStringLiteral(" | ")));
        return true;
    }

    // A file's action opens its job: run as a user runs it, and judged by what it made.
    bool jobRun(Activation& a)
    {
        if (a.area.key == QLatin1String("shelf") && a.menuItem) {
            runJob(a.step.label);
            ++a.extra;
        }
        return true;
    }

    // What is judged after each activation, in order; a judge that ends the step says false.
    struct Afterwards {
        bool (TestWalker::*judge)(Activation&);
    };
    static constexpr Afterwards kAfterwards[]{{&TestWalker::stillRunning}, {&TestWalker::answering}, {&TestWalker::somethingChanged}, {&TestWalker::choiceMade}, {&TestWalker::valueStored}, {&TestWalker::storeChanged}, {&TestWalker::nothingLogged}, {&TestWalker::jobRun}};

    // The next of the controls that take away what others act on. A row's Delete is walked on a
    // row with rows above and below it where one is, with the list stocked again first, so one
    // that takes a neighbour instead of the row clicked shows whichever neighbour it takes.
    Step takeDestructive(const Area& area, QList<Step>& destructive)
    {
        bool stocked = false;
        for (qsizetype i = destructive.size() - 1; i >= 0; --i) {
            const Step& s = destructive.at(i);
            const ValueRule* rule = valueRuleOf(area.name, s.control, s.label);
            if (!rule || rule->judge != rowGone)
                continue;
            if (!stocked && rowIds(values(), QString::fromLatin1(rule->list)).size() < 3) {
                stocked = true;
                if (restock(area))
                    (void)restingControls();
            }
            const QStringList ids = rowIds(values(), QString::fromLatin1(rule->list));
            const qsizetype at = ids.indexOf(rowOfStep(s, s.control).toUpper());
            if (at > 0 && at < ids.size() - 1)
                return destructive.takeAt(i);
        }
        return destructive.takeLast();
    }

    // The app quit as a user quits it and started again on the same HOME: what the area's
    // controls left in its stores (kKept) reads the same. A difference fails the area, named by
    // the store and the value.
    void acrossRestart(const Area& area)
    {
        QStringList lists;
        for (const auto& [pattern, kept] : kKept)
            if (pattern.match(area.name).hasMatch())
                lists += kept;
        settle();
        const QJsonObject before = values();
        m_app.ask("perform quit");
        if (!QTest::qWaitFor([&] { return !m_app.alive(); }, 10000)) {
            fault(QStringLiteral("across a restart: the app doesn't end on its Quit"));
            m_app.stop();
        }
        checkLog(QStringLiteral("quitting the app"));
        if (!m_app.start(TestPaths::binary(), m_folder.path())) {
            fault(QStringLiteral("across a restart: the app doesn't start again"));
            return;
        }
        const QJsonObject after = values();
        for (const QString& list : std::as_const(lists))
            for (const QString& difference : differences(before.value(list), after.value(list)))
                fault(QStringLiteral("across a restart, the %1 store: %2").arg(list, difference));
        m_judged.append({QStringLiteral("value: ") + lists.join(QStringLiteral(", ")) + QStringLiteral(" read the same after a restart"),
                         QStringLiteral("the app quit and started again")});
        checkLog(QStringLiteral("starting the app again"));
    }

    // Walks the area: every control it shows, and what hovering and clicking them shows.
    void walk(const Area& area)
    {
        m_area = area.name;
        m_openers.clear();
        m_putBack = false;
        QElapsedTimer clock;
        clock.start();
        if (!open(area)) {
            fault(QStringLiteral("the area didn't open"));
            return;
        }
        if (const QStringList faults = ProbedApp::faults(m_app.newLog()); !faults.isEmpty())
            fault(QStringLiteral("opening it logged: ") + faults.join(QStringLiteral(" | ")));
        m_stocked = stores().value(QStringLiteral("sizes")).toObject().value(area.key).toInt();

        QList<Step> queue;
        QList<Step> destructive; // taken from the back once the queue is empty
        QSet<QString> queued;
        int found = 0, activated = 0, leftAlone = 0;
        const auto enqueue = [&](const QList<Control>& list, const QStringList& route) {
            QList<Step> menu, keys, gone;
            // What opened a menu shown now: the route's last click.
            QString opener;
            for (auto it = route.rbegin(); it != route.rend() && opener.isEmpty(); ++it)
                if (!it->startsWith(kHover))
                    opener = *it;
            // A menu whose item was picked and still shows (under the question the item asks) is
            // the menu walked already, not one the item opened.
            const bool sameMenu = inPopup(opener) && std::any_of(list.begin(), list.end(), [&](const Control& c) { return routeStep(c) == opener; });
            for (const Control& c : list) {
                // Another area's controls are walked there.
                if (!area.holds(c.path) || (sameMenu && inPopup(c.path)))
                    continue;
                m_textOf.insert(routeStep(c), c.text);
                if (!c.row.isEmpty())
                    m_rowOf.insert(routeStep(c), c.row);
                Step step{c, route, c.path, name(c), unnumbered(c.path) + QLatin1Char('\t') + c.text};
                if (inPopup(c.path)) {
                    const QString by = opener.section(QLatin1Char('\t'), 0, 0);
                    const QString byText = opener.section(QLatin1Char('\t'), 1);
                    step.key = opener + QStringLiteral(" › ") + routeStep(c);
                    step.label = (by.isEmpty() ? QStringLiteral("a menu") : by) + (byText.isEmpty() ? QString() : QStringLiteral(" \"") + byText + QLatin1Char('"'))
                        + QStringLiteral(" › \"") + c.text + QStringLiteral("\" (") + c.path + QLatin1Char(')');
                    step.shape = unnumbered(opener) + QLatin1Char('\t') + m_textOf.value(opener) + QStringLiteral(" › ")
                        + unnumbered(c.path) + QLatin1Char('\t') + unticked(c.text);
                }
                if (queued.contains(step.key) || m_done.contains(step.key) || (m_putBack && m_doneShapes.contains(step.shape)))
                    continue;
                queued.insert(step.key);
                ++found;
                if (!c.session.isEmpty() && !kOwnSessions.contains(c.session.section(QLatin1Char(':'), -1))) {
                    fault(step.label + QStringLiteral(": a row of a coding agent the walk didn't start (") + c.session
                          + QStringLiteral("): the app sees beyond the test's processes"));
                    continue;
                }
                if (const char* reason = reasonIn(kLeftAlone, c)) {
                    ++leftAlone;
                    std::printf("  left alone: %s (%s)\n", qPrintable(step.label), reason);
                    continue;
                }
                if (c.kind == QLatin1String("key"))
                    keys << step;
                else
                    (kDestructive.match(c.text).hasMatch() || kDestructiveName.match(c.path).hasMatch() ? gone
                         : inPopup(c.path)                                                              ? menu
                                                                                                        : queue)
                        << step;
            }
            // The items of a menu a click opened are walked next, while it shows and before a
            // later control changes what leads to it (a switch that turns its row's choices off).
            queue = menu + queue;
            // Taken from the back: those of one listing in the order found (a menu's Hide
            // before its Remove).
            std::reverse(gone.begin(), gone.end());
            destructive += gone;
            // The shortcuts after the clicks (an undo has something to undo).
            queue += keys;
        };
        enqueue(controls(), {});

        while (!queue.isEmpty() || !destructive.isEmpty()) {
            const bool takesAway = queue.isEmpty();
            const Step step = takesAway ? takeDestructive(area, destructive) : queue.takeFirst();
            QElapsedTimer stepClock;
            stepClock.start();
            const bool key = step.control.kind == QLatin1String("key");
            std::optional<Control> c = reach(area, step);
            // Gone with what an earlier control took away (a row deleted, a request answered):
            // put back as a user adds it again, then sought afresh.
            if (!c && !findStep(routeStep(step.control)) && restock(area))
                c = reach(area, step);
            if (!c && findStep(routeStep(step.control))) {
                const auto shown = findStep(routeStep(step.control));
                fault(QStringLiteral("%1: shown at %2,%3 %4×%5, but no press reaches it")
                          .arg(step.label)
                          .arg(shown->rect.x())
                          .arg(shown->rect.y())
                          .arg(shown->rect.width())
                          .arg(shown->rect.height()));
                continue;
            }
            if (!c) {
                if (m_trace)
                    for (const Control& o : controls())
                        std::printf("    shown instead: %s \"%s\"%s\n", qPrintable(o.path), qPrintable(o.text), o.at ? "" : " (covered)");
                fault(QStringLiteral("%1: not shown again after opening the area%2")
                          .arg(step.label,
                               step.route.isEmpty() ? QString() : QStringLiteral(" and doing ") + step.route.join(QStringLiteral(", "))));
                checkLog(step.label + QStringLiteral(", sought"));
                continue;
            }
            // A menu or popup left open by an earlier click is closed first, as a user clicks it
            // away, when the control isn't in one.
            if (!inPopup(c->path)) {
                const QList<Control> now = controls();
                if (std::any_of(now.begin(), now.end(), [](const Control& o) { return inPopup(o.path); })) {
                    closePopups();
                    c = findStep(routeStep(*c));
                }
            }
            if (!key) {
                // A slider shown in part is brought in whole: its track, not its edge, takes a press.
                // So is any control whose shown part a press can't reach, as a user scrolls to it.
                if (c && (c->scrolledAway || (c->clipped && (c->kind == QLatin1String("slider") || !c->at))))
                    c = scrollTo(*c);
                if (c && c->scrolledAway) {
                    fault(step.label + QStringLiteral(": scrolled out of view, and the wheel doesn't bring it in"));
                    continue;
                }
                // Covered for a moment (a menu or a notice going away) is not covered.
                const auto uncovered = [&] {
                    if (c && !c->at)
                        (void)QTest::qWaitFor(
                            [&] {
                                c = findStep(routeStep(*c));
                                return !c || c->at;
                            },
                            3000);
                };
                uncovered();
                // Gone while it was waited for: a row's pointer-only button whose row slid from under
                // the pointer as rows came in above it. Sought again on its row.
                if (!c) {
                    c = reach(area, step);
                    uncovered();
                }
                if (!c || !c->at) {
                    fault(step.label + QStringLiteral(": shown, but covered: no press reaches it")
                          + (c && !c->coveredBy.isEmpty() ? QStringLiteral(" (") + c->coveredBy + QStringLiteral(" takes it)") : QString()));
                    continue;
                }
                // The pointer on it first: what shows only under the pointer (a row's buttons)
                // joins the walk, read once the scene holds still: a row still gliding out of a
                // list (one an earlier step took away, a loaded machine draws it late) is no
                // control to walk. A row still sliding to its place is aimed at again where it
                // came to rest, so the pointer and the press land on the row read, not on the
                // neighbour that slid under the first aim.
                QList<Control> hovered;
                for (int aim = 0; aim < 3; ++aim) {
                    m_hand->move(c->at->x(), c->at->y());
                    (void)seenAtRest();
                    hovered = controls();
                    const auto same = std::find_if(hovered.begin(), hovered.end(), [&](const Control& now) {
                        return now.path == c->path && now.text == c->text && now.row == c->row && now.at;
                    });
                    if (same == hovered.end()) {
                        // Slid out from under the pointer, and shown only under it: sought on its row.
                        if (std::optional<Control> again = reach(area, step); again && again->at && *again->at != *c->at) {
                            c = again;
                            continue;
                        }
                        break;
                    }
                    const bool moved = *same->at != *c->at;
                    c = *same;
                    if (!moved)
                        break;
                }
                if (clicks(step.route) < kMaxRoute)
                    enqueue(hovered, step.route + QStringList{kHover + routeStep(*c)});
            }
            checkLog(step.label + QStringLiteral(", reached"));
            Activation act{area, step, *c};
            // An item of a menu: what shows beneath the menu, which closes as the item is picked.
            act.menuItem = inPopup(c->path) && c->kind == QLatin1String("menuitem");
            act.before = seenAtRest(act.menuItem);
            // What the control is for, where the walk knows it: judged by the value it was asked
            // for, read back from the store; else by its store reading differently; else by
            // anything changing.
            act.rule = valueRuleOf(area.name, *c, step.label);
            act.row = act.rule ? rowOfStep(step, *c) : QString();
            for (auto it = step.route.rbegin(); it != step.route.rend() && act.opener.isEmpty(); ++it)
                if (!it->startsWith(kHover))
                    act.opener = *it;
            act.valuesBefore = act.rule ? valuesFor(act.rule) : QJsonObject();
            act.effect = act.rule ? QString() : effectOf(area.name, *c, step.label);
            act.storesBefore = act.effect.isEmpty() ? QJsonObject() : stores();
            act.quiet = reasonIn(kQuiet, *c);
            m_judged.append({act.rule                    ? QStringLiteral("value: ") + QLatin1String(act.rule->what)
                                 : !act.effect.isEmpty() ? QStringLiteral("store: the ") + act.effect + QStringLiteral(" store reads differently")
                                 : c->chosen             ? QStringLiteral("quiet: the choice made already")
                                 : act.quiet             ? QStringLiteral("quiet: ") + QLatin1String(act.quiet)
                                                         : QStringLiteral("change: something the user sees changes"),
                             step.label});
            if (m_trace)
                std::printf("  %s %s %s\n", qPrintable(c->kind), qPrintable(step.label),
                            QJsonDocument(stores().value(QStringLiteral("sizes")).toObject()).toJson(QJsonDocument::Compact).constData());
            activate(*c);
            m_lastClicked = key ? QString() : routeStep(*c);
            m_done.insert(step.key);
            m_doneShapes.insert(step.shape);
            // What is left once a row went is made afresh too (a shelf's tiles numbered anew):
            // the same controls as those walked.
            if (takesAway)
                m_putBack = true;
            if (step.route.isEmpty() && c->kind != QLatin1String("field") && c->kind != QLatin1String("switch") && !key)
                m_openers << c->path;
            ++activated;
            wait(100);
            // Judged by each rule in turn, until one ends the step.
            if (!std::all_of(std::begin(kAfterwards), std::end(kAfterwards), [&](const Afterwards& judge) { return (this->*judge.judge)(act); })) {
                QVERIFY(m_app.alive());
                continue;
            }
            activated += act.extra;
            if (clicks(step.route) < kMaxRoute && !key)
                enqueue(restingControls(), step.route + QStringList{routeStep(*c)});
            // A dialog of the desktop's kind (a file chooser, a question) is closed as a user would,
            // and so is a window of the app the click opened over the area (the welcome shown
            // from the settings), which would take the clicks meant for the area.
            if (m_app.ask("dismiss").value(QStringLiteral("ok")).toBool())
                wait(200);
            bool closed = false;
            for (const QString& id : shownWindows())
                if (kWindows.contains(id) && !(area.kind == Area::Window && id == area.key)) {
                    m_app.ask("close " + id.toUtf8());
                    closed = true;
                }
            if (closed)
                wait(250);
            if (m_trace)
                std::printf("    %lld ms\n", stepClock.elapsed());
        }
        activated += walkKeys(area);
        activated += walkActionsPill(area);
        acrossRestart(area);
        std::printf("%s: activated %d of %d controls found (%d left alone), %.1f s\n", qPrintable(area.name), activated,
                    found, leftAlone, double(clock.elapsed()) / 1000);
        // Which rule judged each control: the value asked for, its store reading differently,
        // anything changing, or nothing meant to show.
        std::printf("judged by:\n");
        for (const auto& [rule, label] : std::as_const(m_judged))
            std::printf("  %-8s %s\n    (%s)\n", qPrintable(rule.section(QLatin1Char(':'), 0, 0)), qPrintable(label),
                        qPrintable(rule.section(QLatin1Char(':'), 1).trimmed()));
        m_judged.clear();
        std::printf("controls meant to show nothing:\n");
        for (const auto& [pattern, reason] : kQuiet)
            std::printf("  %s: %s\n", qPrintable(pattern.pattern()), reason);
        std::fflush(stdout);
    }

    // The files parked on the shelf.
    static QStringList shelved()
    {
        QStringList out{QDir::homePath() + QStringLiteral("/Documents/walk plan.txt")};
        for (const auto& [fixture, name] : kShelfFixtures)
            out << QDir::homePath() + QStringLiteral("/Documents/") + QLatin1String(name);
        // A second text file of the first one's name, in another folder: a tile's Remove or Show
        // in Files that goes by the name takes the wrong one.
        out << QDir::homePath() + QStringLiteral("/Desktop/walk plan.txt");
        return out;
    }

    // The files the Actions pill is walked on: two pictures, the second wider than the widths a
    // resize or a compression limits a picture to.
    static QStringList pillFiles()
    {
        return {shelved().at(1), QDir::homePath() + QStringLiteral("/Documents/walk banner.png")};
    }

    // What the shelved files hold, so a file action that writes over its source shows.
    static QHash<QString, QByteArray> sourceHashes()
    {
        QHash<QString, QByteArray> out;
        for (const QString& file : shelved() + pillFiles()) {
            QFile f(file);
            if (f.open(QIODevice::ReadOnly))
                out.insert(file, QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256));
        }
        return out;
    }

    // Runs `brask <words>` as a user does in a terminal.
    static bool brask(const QStringList& words)
    {
        QProcess brask;
        brask.start(TestPaths::binary(), QStringList{QStringLiteral("brask")} + words);
        return brask.waitForFinished(20000) && brask.exitCode() == 0;
    }

    // Adds the rows of a store's list the walk acts on (as a user adds them, or for the agents
    // as their hooks do); true once the store, read back, holds what was added. The walk calls it
    // again for a control gone with what an earlier one took away.
    bool stock(const QString& store)
    {
        const QString before = stores().value(store).toString();
        // Only the rows missing: each list holds three, so a row's Delete is walked with a row
        // above it and one below.
        QJsonArray rows = values().value(store).toArray();
        const QList<Seed>& seeds = store == QLatin1String("later") ? kLaterSeeds : store == QLatin1String("reminders") ? kReminderSeeds
                                                                                                                       : kClipSeeds;
        // A seed is missing while fewer rows show it than there are seeds of its text up to it
        // (the twin notes share theirs). A clip shows its text exactly, a note or a reminder its
        // marker.
        const auto missing = [&](qsizetype at) {
            const Seed& seed = seeds.at(at);
            const auto shows = [&](const QJsonValue& row) {
                const QJsonObject o = row.toObject();
                if (store == QLatin1String("clipboard"))
                    return o.value(QStringLiteral("text")).toString() == QString::fromUtf8(seed.text);
                return (o.value(QStringLiteral("title")).toString() + QLatin1Char('\n') + o.value(QStringLiteral("text")).toString())
                    .contains(QLatin1String(seed.marker), Qt::CaseInsensitive);
            };
            const auto same = [&](const Seed& s) { return qstrcmp(s.text, seed.text) == 0; };
            return std::count_if(rows.begin(), rows.end(), shows) < std::count_if(seeds.begin(), seeds.begin() + at + 1, same);
        };
        if (store == QLatin1String("later")) {
            for (qsizetype i = 0; i < seeds.size(); ++i)
                if (missing(i))
                    brask({QStringLiteral("later"), QStringLiteral("add"), QString::fromUtf8(seeds.at(i).text)});
        } else if (store == QLatin1String("reminders")) {
            for (qsizetype i = 0; i < seeds.size(); ++i)
                if (missing(i))
                    brask({QStringLiteral("remind"), QString::fromUtf8(seeds.at(i).text)});
        } else if (store == QLatin1String("clipboard")) {
            // Clips copied in another program, each taken in before the next.
            for (qsizetype i = 0; i < seeds.size(); ++i) {
                if (!missing(i))
                    continue;
                const QString was = stores().value(store).toString();
                m_clips.emplace_back(std::make_unique<QProcess>());
                m_clips.back()->start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard")});
                if (!m_clips.back()->waitForStarted())
                    return false;
                m_clips.back()->write(seeds.at(i).text);
                m_clips.back()->closeWriteChannel();
                (void)QTest::qWaitFor([&] { return stores().value(store).toString() != was; }, 10000);
            }
        } else if (store == QLatin1String("shelf")) {
            for (const QString& file : shelved())
                m_app.ask("shelve " + file.toUtf8());
        } else if (store == QLatin1String("agents")) {
            seedClaudeApproval();
            seedCodexApproval();
        } else {
            return false;
        }
        // Every row added, not only the first: a row still coming in would be counted as the
        // effect of the next control walked.
        const bool listed = store == QLatin1String("later") || store == QLatin1String("reminders") || store == QLatin1String("clipboard");
        return QTest::qWaitFor(
            [&] {
                if (stores().value(store).toString() == before)
                    return false;
                rows = values().value(store).toArray();
                for (qsizetype i = 0; listed && i < seeds.size(); ++i)
                    if (missing(i))
                        return false;
                return true;
            },
            10000);
    }

    // Puts back the rows of the area's list, when what takes them away was walked.
    bool restock(const Area& area)
    {
        // Only what was taken away: a row gone for another reason (moved, scrolled) isn't one to
        // add again, and more rows would be more to walk.
        const auto size = [&] { return stores().value(QStringLiteral("sizes")).toObject().value(area.key).toInt(-1); };
        // The tab bar's Hide Tab takes a tab away: shown again as the settings show one.
        if (area.kind == Area::Chrome) {
            const auto hidden = [&] { return stores().value(QStringLiteral("sizes")).toObject().value(QStringLiteral("hiddenTabs")).toInt(); };
            if (hidden() == 0)
                return false;
            m_app.ask("showTabs");
            m_putBack = true;
            const bool shown = QTest::qWaitFor([&] { return hidden() == 0; }, 5000);
            checkLog(QStringLiteral("showing the hidden tabs again"));
            return shown;
        }
        if (area.kind != Area::Tab || size() < 0 || size() >= m_stocked)
            return false;
        bool stocked = false;
        for (int i = 0; i < 3 && size() < m_stocked; ++i)
            stocked = stock(area.key);
        m_putBack = true;
        if (m_trace)
            std::printf("  put back the rows of %s\n", qPrintable(area.key));
        checkLog(QStringLiteral("putting back the rows of ") + area.key);
        return stocked;
    }

    // A Codex session waiting for approval, as its hook drops the event into the spool.
    static void seedCodexApproval()
    {
        QVERIFY(!SpoolFixture::write({{"agent", "codex"},
                                      {"payload", QJsonObject{{"type", "exec-approval-request"}, {"thread-id", "walk-codex"}, {"cwd", QDir::homePath() + QStringLiteral("/walk-codex")}, {"message", "Run make in walk-codex"}}}},
                                     QDateTime::currentDateTimeUtc(), 4243)
                     .isEmpty());
    }

    // A Claude Code session waiting for approval of a command, as its hook drops the request.
    static void seedClaudeApproval()
    {
        QVERIFY(!SpoolFixture::write(SpoolFixture::claude({{"session_id", "walk-claude"},
                                                           {"hook_event_name", "PermissionRequest"},
                                                           {"tool_name", "Bash"},
                                                           {"tool_input", QJsonObject{{"command", "make walk"}}},
                                                           {"cwd", QDir::homePath() + QStringLiteral("/walk-claude")}}),
                                     QDateTime::currentDateTimeUtc(), 4242)
                     .isEmpty());
    }

    // What the tabs read from HOME as the app's stores read it, so each has something to act on:
    // a text file and a video parked on the shelf, a meeting with a link later today in a
    // calendar, and the agents' requests in the spool. (The player is on the session bus, the
    // note, reminder and clips come in as a user adds them.)
    static void seedHome()
    {
        const QString home = QDir::homePath();
        QDir().mkpath(home + QStringLiteral("/Pictures/Screenshots"));
        QDir().mkpath(home + QStringLiteral("/Documents"));
        const QString parked = shelved().at(0);
        QVERIFY(AtomicFile::write(parked, "a file parked on the shelf\n"));
        QDir().mkpath(home + QStringLiteral("/Desktop"));
        QVERIFY(AtomicFile::write(shelved().last(), "another plan of the same name\n"));
        // A file of each kind the file actions take, each small enough for a run in a moment.
        for (qsizetype i = 0; i < kShelfFixtures.size(); ++i) {
            QFile::remove(shelved().at(i + 1));
            QVERIFY(QFile::copy(TestPaths::fixture(kShelfFixtures.at(i).first), shelved().at(i + 1)));
            QVERIFY(QFile::setPermissions(shelved().at(i + 1), QFile::ReadOwner | QFile::WriteOwner));
        }
        QFile::remove(pillFiles().at(1));
        QVERIFY(QFile::copy(TestPaths::fixture("/walker/banner.png"), pillFiles().at(1)));
        QVERIFY(QFile::setPermissions(pillFiles().at(1), QFile::ReadOwner | QFile::WriteOwner));
        QVERIFY(ProbedDesktop::writeSettings({{"peekOnApproval", false}, {"shelfFiles", QJsonArray::fromStringList(shelved())}}));
        // A code editor of the walk's own, the first that "Open in Editor" looks for, so the walk
        // starts none of the machine's: it notes in HOME what it was asked to open.
        const QString editor = home + QStringLiteral("/.walk-editor");
        QVERIFY(AtomicFile::write(editor, "#!/bin/sh\necho \"$@\" >> \"$HOME/opened-in-editor\"\n"));
        QVERIFY(QFile::setPermissions(editor, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QString apps = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/applications");
        QDir().mkpath(apps);
        QVERIFY(AtomicFile::write(apps + QStringLiteral("/cursor.desktop"),
                                  "[Desktop Entry]\nType=Application\nName=Walk Editor\nExec=" + editor.toUtf8() + " %F\n"));
        const QString calendar = home + QStringLiteral("/.halvane/calendars/walk");
        QDir().mkpath(calendar);
        QVERIFY(AtomicFile::write(calendar + QStringLiteral("/displayname"), "Walk\n"));
        const auto stamp = [](const QDateTime& t) { return t.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toUtf8(); };
        const QDateTime start = QDateTime::currentDateTime().addSecs(20 * 60);
        QVERIFY(AtomicFile::write(calendar + QStringLiteral("/walk-standup.ics"),
                                  "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//walk//EN\r\nBEGIN:VEVENT\r\n"
                                  "UID:walk-standup\r\nDTSTAMP:"
                                      + stamp(start) + "\r\nDTSTART:" + stamp(start)
                                      + "\r\nDTEND:" + stamp(start.addSecs(3600))
                                      + "\r\nSUMMARY:Walk stand-up\r\nURL:https://meet.google.com/walk-abcd-efg\r\n"
                                        "END:VEVENT\r\nEND:VCALENDAR\r\n"));
    }

private slots:
    void initTestCase()
    {
        std::setvbuf(stdout, nullptr, _IOLBF, 0);
        QVERIFY(m_folder.isValid());
        QVERIFY(m_desktop.start());
        m_hand = &m_desktop.hand();
        Paths::ensureDirectories();
        seedHome();
        m_sources = sourceHashes();
        seedClaudeApproval();
        seedCodexApproval();
        m_player = std::make_unique<FakeMprisPlayer>(
            QStringLiteral("walk"), QList<FakeMprisPlayer::Track>{{QStringLiteral("Walk Song"), QStringLiteral("Walker"), QStringLiteral("Walks"), 180'000'000, {}}, {QStringLiteral("Second Walk"), QStringLiteral("Walker"), QStringLiteral("Walks"), 200'000'000, {}}});
        QVERIFY(m_app.start(TestPaths::binary(), m_folder.path()));
        // Something in the lists, so their rows and row actions are there to walk: notes in
        // Later, reminders, clips copied in another program.
        for (const QString& store : {QStringLiteral("later"), QStringLiteral("reminders"), QStringLiteral("clipboard")})
            QVERIFY2(stock(store), qPrintable(store));
        m_startFaults = ProbedApp::faults(m_app.newLog());
    }

    void cleanupTestCase()
    {
        m_app.stop();
        m_desktop.stop();
    }

    // The areas, one a test row: `tst_walker walk:<area>` walks one (each CTest entry does).
    void walk_data()
    {
        QTest::addColumn<int>("area");
        const QList<Area> all = areas();
        for (int i = 0; i < all.size(); ++i)
            QTest::newRow(qPrintable(all.at(i).name)) << i;
        // The build runs one CTest entry for each area it lists, so an area missing there would
        // go unwalked.
        QStringList names;
        for (const Area& area : all)
            names << area.name;
        QCOMPARE(names.join(QLatin1Char(',')), QStringLiteral(HALVANE_WALK_AREAS));
        // And every built-in tab is an area: a new tab goes unwalked until it is one.
        for (const NotchTab& tab : NotchTab::builtIns())
            QVERIFY2(kTabs.contains(tab.key()),
                     qPrintable(tab.key() + QStringLiteral(": a built-in tab that no area walks (kTabs, walker_areas)")));
    }

    void walk()
    {
        QFETCH(int, area);
        QVERIFY2(m_startFaults.isEmpty(), qPrintable(QStringLiteral("starting logged: ") + m_startFaults.join(QStringLiteral(" | "))));
        const qsizetype before = m_faults.size();
        walk(areas().at(area));
        checkLog(QStringLiteral("the walk's last steps"));
        const QStringList mine = m_faults.mid(before);
        if (!mine.isEmpty())
            QFAIL(qPrintable(QStringLiteral("\n") + mine.join(QLatin1Char('\n'))));
    }
};

// A HOME, a session bus and an X server of its own, so the areas' walks run side by side.
int main(int argc, char** argv)
{
    TestHome::setUp();
    PrivateBus bus;
    if (!bus.ok()) {
        std::fprintf(stderr, "couldn't start a session bus\n");
        return 1;
    }
    Xvfb xvfb;
    if (!xvfb.start()) {
        std::fprintf(stderr, "couldn't start Xvfb\n");
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QCoreApplication app(argc, argv);
    TestWalker test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_walker.moc"
