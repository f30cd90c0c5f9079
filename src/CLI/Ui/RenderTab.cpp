#include "CLI/Ui/RenderTab.h"

#include "CLI/Ui/Snapshot.h"
#include "CLI/Ui/ToolTabsRender.h"

#include "Actions/FileActions.h"
#include "Agents/AgentSetup.h"
#include "CLI/Ui/LooseCommandBar.h"
#include "Agents/AgentStore.h"
#include "Command/CommandStore.h"
#include "Custom/CustomWidgetStore.h"
#include "Custom/WidgetBuilder.h"
#include "Notch/AlertCenter.h"
#include "Notch/DropTarget.h"
#include "Notch/LiveActivitySource.h"
#include "Notch/NotchGeometry.h"
#include "Notch/NotchModel.h"
#include "Usage/UsageStore.h"
#include "Views/OffscreenRenderer.h"
#include "Views/ViewStores.h"
#include "Views/Widgets/WidgetTabSupport.h"
#include "Widgets/CalendarStore.h"
#include "Widgets/ClipboardStore.h"
#include "Widgets/LaterStore.h"
#include "Widgets/MediaStore.h"
#include "Widgets/RemindersStore.h"
#include "Widgets/SystemStore.h"

#include <QEventLoop>
#include <QHash>
#include <QTimer>

namespace BraskCLI {

namespace {

// Every store the open notch reads, fresh in this process; nothing is started until the tab's
// preparation asks for it.
struct TabStores {
    std::unique_ptr<LooseCommandBar> loose; // "command" only; outlives the view that reads its bar
    NotchModel model;
    AgentStore agents;
    AgentSetup agentSetup;
    UsageStore usage;
    SystemStore system;
    CalendarStore calendar;
    CustomWidgetStore custom; // empty, never scanned
    RemindersStore reminders;
    WidgetBuilder builder;
    CommandStore command;
    CommandStore* bar = &command; // the bar the view reads; "command" lists an application's
    ClipboardStore clipboard;
    LaterStore later;
    MediaStore media;
    FileActions fileActions;
    AlertCenter alerts;
    DropTarget drop{model};
    LiveActivitySource live;
    NotchGeometry geometry;
    WidgetTabSupport widgetTabs{&custom};
    std::unique_ptr<ToolTabStores> tools; // "focus" and "tools" only

    ViewStores view()
    {
        ViewStores stores{
            .model = &model,
            .agents = &agents,
            .agentSetup = &agentSetup,
            .usage = &usage,
            .clipboard = &clipboard,
            .later = &later,
            .system = &system,
            .calendar = &calendar,
            .custom = &custom,
            .reminders = &reminders,
            .builder = &builder,
            .fileActions = &fileActions,
            .alerts = &alerts,
            .command = bar,
            .media = &media,
            .drop = &drop,
            .live = &live,
            .geometry = &geometry,
            .widgetTabs = &widgetTabs,
        };
        if (tools)
            tools->addTo(stores);
        return stores;
    }
};

struct TabWord {
    QString shows; // the tab selected
    int settleMs = 2500;
    void (*prepare)(TabStores&, const Args&) = nullptr;
};

// The command bar lists what an application reaches, so the render gives it stores of its own
// that start nothing, as an application's before its launch.
void openCommandBar(TabStores& s, const Args& args)
{
    s.loose = std::make_unique<LooseCommandBar>();
    s.bar = &s.loose->bar;
    s.bar->open(args.option(QStringLiteral("q")).value_or(QString()));
}

const QHash<QString, TabWord>& tabWords()
{
    static const QHash<QString, TabWord> table = {
        {QStringLiteral("agents"), {QStringLiteral("agents"), 7000, [](TabStores& s, const Args&) {
                                        // Beside a running application the render only looks: it keeps the spool, the
                                        // pushes and the pid file for the application.
                                        s.agents.setLookOnly(true);
                                        s.agents.start();
                                    }}},
        {QStringLiteral("system"), {QStringLiteral("system"), 2500, [](TabStores& s, const Args&) {
                                        s.system.start();
                                    }}},
        {QStringLiteral("usage"), {QStringLiteral("usage"), 2500, [](TabStores& s, const Args&) {
                                       s.usage.start();
                                   }}},
        {QStringLiteral("today"), {QStringLiteral("today"), 2500, [](TabStores& s, const Args&) {
                                       s.calendar.start();
                                   }}},
        {QStringLiteral("reminders"), {QStringLiteral("reminders"), 2500, [](TabStores& s, const Args&) {
                                           s.reminders.start();
                                       }}},
        {QStringLiteral("studio"), {QStringLiteral("agents"), 2500, [](TabStores& s, const Args&) {
                                        s.builder.openNew();
                                        s.builder.setShowGallery(false);
                                    }}},
        {QStringLiteral("gallery"), {QStringLiteral("agents"), 2500, [](TabStores& s, const Args&) {
                                         s.builder.openGallery();
                                     }}},
        {QStringLiteral("command"), {QStringLiteral("agents"), 2500, &openCommandBar}},
        {QStringLiteral("clipboard"), {QStringLiteral("clipboard"), 2500, [](TabStores& s, const Args&) {
                                           // The history is the application's: the render reads it and never writes it.
                                           s.clipboard.setLookOnly(true);
                                           s.clipboard.start();
                                       }}},
        {QStringLiteral("later"), {QStringLiteral("later"), 2500, [](TabStores& s, const Args&) {
                                       s.later.load();
                                   }}},
        {QStringLiteral("focus"), {QStringLiteral("focus"), 0, [](TabStores& s, const Args& args) {
                                       s.tools = std::make_unique<ToolTabStores>(QStringLiteral("focus"), args);
                                   }}},
        {QStringLiteral("tools"), {QStringLiteral("tools"), 0, [](TabStores& s, const Args& args) {
                                       s.tools = std::make_unique<ToolTabStores>(QStringLiteral("tools"), args);
                                   }}},
        {QStringLiteral("media"), {QStringLiteral("media"), 2500, [](TabStores& s, const Args&) {
                                       // The players' answers arrive within the settle time.
                                       s.media.start();
                                       s.media.refreshFromPlayers();
                                   }}},
    };
    return table;
}

void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int renderTab(const Args& args)
{
    if (args.positional.size() < 2) {
        BraskCLI::fail(QStringLiteral("Usage: brask _render-tab TAB FILE.png"));
        return 2;
    }
    const QString word = args.positional[0];
    const QString path = args.positional[1]; // as typed: no "~"
    const auto found = tabWords().constFind(word);
    if (found == tabWords().constEnd()) {
        BraskCLI::fail(QStringLiteral("Unknown tab ") + word);
        return 2;
    }
    TabStores stores;
    found->prepare(stores, args);
    if (const auto tab = NotchTab::fromKey(found->shows))
        stores.model.setTab(*tab);
    stores.model.setMode(NotchModel::Mode::Expanded);
    runFor(found->settleMs);

    const double s = stores.model.scale();
    const QSize size = NotchGeometry::openSize(s).toSize();
    OffscreenRenderer::Options options;
    options.singletons = stores.view().singletons();
    options.properties = {{QStringLiteral("padding"), NotchGeometry::openInset() / 2}};
    return snapshot(OffscreenRenderer::view(QStringLiteral("OpenNotchFrame")), size, options, path, false) ? 0 : 1;
}

} // namespace BraskCLI
