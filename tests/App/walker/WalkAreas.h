#pragma once

// The areas walked one by one, each a CTest entry: the tabs, the notch's header and tab bar in
// thirds, the command bar, the studio and its gallery, the windows and the settings' panes; and
// the controls that take away what others act on, walked last.

#include "WalkSeeds.h"

namespace {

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

} // namespace
