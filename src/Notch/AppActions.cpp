/*
 * Keeps the application's actions in one fixed table and answers lookups by scanning it, so a menu
 * entry, a link and a shortcut all rest on the same row. Performing an action only emits
 * triggered; the work belongs to whoever is connected. The one piece of state is whether a tray
 * exists, which decides if the notch's menu must take over tray entries.
 */
#include "Notch/AppActions.h"

#include <algorithm>

using A = AppActions::AppAction;
using P = AppActions::Place;

// Built at the first call and unchanged afterwards, so references to its rows stay valid while the
// program runs. Rows found only through links or the command bar have an empty title.
const QList<AppActions::Row>& AppActions::table()
{
    const auto more = QStringLiteral("\u2026");
    // Tray order is menu order.
    static const QList<Row> rows{
        {A::Toggle, QStringLiteral("toggle"), QStringLiteral("Open Notch"), P::Tray | P::Url,
         QStringLiteral("Ctrl+Alt+Space")},
        {A::Close, QStringLiteral("close"), {}, P::Url, {}},
        {A::Jump, QStringLiteral("jump"), {}, P::Url, {}},
        {A::Open, QStringLiteral("open"), {}, P::Url, {}},
        {A::ClipCycle, QStringLiteral("cycle"), {}, P::Url, {}},
        {A::NewWidget, QStringLiteral("newWidget"), QStringLiteral("New Widget") + more, P::Tray | P::NotchMenu,
         QStringLiteral("Ctrl+N")},
        {A::Welcome, QStringLiteral("welcome"), QStringLiteral("Welcome & Setup") + more, P::Tray, {}},
        {A::Settings, QStringLiteral("settings"), QStringLiteral("Settings") + more,
         P::Tray | P::NotchMenu | P::Url, QStringLiteral("Ctrl+,")},
        {A::WidgetsFolder, QStringLiteral("widgetsFolder"), QStringLiteral("Open Widgets Folder"), P::Tray | P::NotchMenu, {}},
        {A::CheckForUpdates, QStringLiteral("checkForUpdates"), QStringLiteral("Check for Updates") + more, P::Tray, {}},
        {A::SendFeedback, QStringLiteral("sendFeedback"), QStringLiteral("Send Feedback") + more, P::Tray, {}},
        {A::ReportBug, QStringLiteral("reportBug"), QStringLiteral("Report a Bug") + more, P::Tray, {}},
        {A::Quit, QStringLiteral("quit"), QStringLiteral("Quit Halvane"), P::Tray | P::NotchMenu,
         QStringLiteral("Ctrl+Q")},
        {A::EditWithAgent, QStringLiteral("edit"), QStringLiteral("Edit with Agent") + more, P::TabMenu, {}},
        {A::OpenInEditor, QStringLiteral("editor"), QStringLiteral("Open in Editor"), P::TabMenu, {}},
        {A::ShowInFiles, QStringLiteral("reveal"), QStringLiteral("Show in Files"), P::TabMenu, {}},
        {A::RunNow, QStringLiteral("run"), QStringLiteral("Run Now"), P::TabMenu, {}},
        {A::DismissAlert, QStringLiteral("dismissAlert"), QStringLiteral("Dismiss Alert"), P::TabMenu, {}},
        {A::HideTab, QStringLiteral("hide"), QStringLiteral("Hide Tab"), P::TabMenu, {}},
        {A::RemoveWidget, QStringLiteral("remove"), QStringLiteral("Remove Widget") + more, P::TabMenu, {}},
        {A::ManageTabs, QStringLiteral("manageTabs"), QStringLiteral("Manage Tabs") + more, P::TabMenu, {}},
        {A::Capture, QStringLiteral("capture"), {}, P::CommandBar, {}},
        {A::ScreenshotEditor, QStringLiteral("screenshotEditor"), {}, P::CommandBar, {}},
        {A::PickColor, QStringLiteral("pickColor"), {}, P::CommandBar, {}},
        {A::GrabText, QStringLiteral("grabText"), {}, P::CommandBar, {}},
        {A::ScanQR, QStringLiteral("scanQR"), {}, P::CommandBar, {}},
        {A::MakeQR, QStringLiteral("makeQR"), {}, P::CommandBar, {}},
        {A::ToggleFocus, QStringLiteral("toggleFocus"), {}, P::CommandBar, {}},
    };
    return rows;
}

const AppActions::Row& AppActions::row(AppAction action)
{
    const auto& rows = table();
    // The result is dereferenced without a check for the end, so every enum value must have a row:
    // adding an action means adding its row too. title and shortcut depend on this as well.
    return *std::find_if(rows.begin(), rows.end(), [action](const Row& r) { return r.action == action; });
}

std::optional<AppActions::AppAction> AppActions::fromUrlHost(const QString& host)
{
    for (const Row& r : table())
        if (r.places.testFlag(Place::Url) && r.raw == host)
            return r.action;
    return std::nullopt;
}

// Keeps the table's order, so moving a row there moves its entry in each place that lists it. A
// row with several places turns up in each of them.
QList<AppActions::AppAction> AppActions::in(Place place)
{
    QList<AppAction> out;
    for (const Row& r : table())
        if (r.places.testFlag(place))
            out << r.action;
    return out;
}

AppActions::AppActions(QObject* parent)
    : QObject(parent)
{
}

// An action that concerns no tab passes the empty default key on to the receivers.
void AppActions::perform(AppAction action, const QString& tabKey) { emit triggered(action, tabKey); }

QList<int> AppActions::menuEntriesWithoutTray() const
{
    if (m_hasTray)
        return {};
    QList<int> out;
    for (const Row& r : table())
        if (r.places.testFlag(Place::Tray) && !r.places.testFlag(Place::NotchMenu) && r.action != AppAction::Toggle)
            out << int(r.action);
    return out;
}
