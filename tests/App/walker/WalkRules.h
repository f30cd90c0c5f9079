#pragma once

// What the walk knows of the controls it finds: a step of a route to one, the controls whose job
// shows nowhere and those it leaves alone, the stores some controls change, the values the
// settings' choices store, and the readings of a control's path and text the walk names it by.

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

} // namespace
