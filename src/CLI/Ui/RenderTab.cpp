#include "CLI/Ui/RenderTab.h"

#include "App/AppStores.h"

#include "CLI/Ui/Snapshot.h"

#include "CLI/Ui/LooseCommandBar.h"
#include "Command/CommandStore.h"
#include "Custom/CustomWidgetStore.h"
#include "Custom/WidgetBuilder.h"
#include "Notch/DropTarget.h"
#include "Notch/NotchGeometry.h"
#include "Notch/NotchModel.h"
#include "Notch/NotchTabKind.h"
#include "Views/OffscreenRenderer.h"
#include "Views/ViewStores.h"
#include "Views/Widgets/WidgetTabSupport.h"

#include <QEventLoop>
#include <QHash>
#include <QTimer>

namespace BraskCLI {

namespace {

// Every store of the application, made fresh in this process from the store table as the app
// makes them; nothing is started until the tab's preparation asks for it. The render never
// launches, so it makes the two stores its views read that the app makes as it launches.
struct TabStores final : RenderOptions, AppShell {
    explicit TabStores(const Args& args)
        : args(args)
    {
    }
    // An application that never launched and has no notch window.
    bool launched() const override { return false; }
    NotchWindowController* notch() override { return nullptr; }
    ClipCycler* clipCycler() override { return nullptr; }
    void showWelcome() override { }
    void newWidget() override { }

    const Args& args;
    std::unique_ptr<LooseCommandBar> loose; // "command" only; outlives the view that reads its bar
    AppStores app{*this, AppDesktop{}};
    NotchModel& model = app.get<NotchModel>();
    WidgetBuilder& builder = app.get<WidgetBuilder>();
    CommandStore* bar = &app.get<CommandStore>(); // the bar the view reads; "command" lists an application's
    DropTarget drop{model};
    WidgetTabSupport widgetTabs{&app.get<CustomWidgetStore>()};
    // The stores a tab's record names that the table doesn't offer, each made fresh by its type.
    QObject madeByName;
    QList<ViewStores::Store> made;

    ViewStores view()
    {
        ViewStores stores;
        // The command bar's render reads the loose bar in place of the table's.
        for (const ViewStores::Store& store : app.views().singletons())
            if (store.instance != &app.get<CommandStore>())
                stores.add(store);
        stores.add(bar).add(&drop).add(&widgetTabs);
        for (const ViewStores::Store& store : made)
            stores.add(store);
        return stores;
    }

    QObject* store(const char* name)
    {
        if (QObject* held = view().store(name))
            return held;
        QObject* fresh = ViewStores::make(name, &madeByName);
        if (fresh)
            made << ViewStores::Store(fresh->metaObject(), fresh);
        return fresh;
    }
    QString option(const char* name) const override { return args.option(QLatin1String(name)).value_or(QString()); }
};

// What the render draws besides the tabs, over the Agents tab.
struct Screen {
    int settleMs = 2500;
    void (*prepare)(TabStores&) = nullptr;
};

// The command bar lists what an application reaches, so the render gives it stores of its own
// that start nothing, as an application's before its launch.
void openCommandBar(TabStores& s)
{
    s.loose = std::make_unique<LooseCommandBar>();
    s.bar = &s.loose->bar;
    s.bar->open(s.option("q"));
}

const QHash<QString, Screen>& screens()
{
    static const QHash<QString, Screen> table = {
        {QStringLiteral("studio"), {2500, [](TabStores& s) {
                                        s.builder.openNew();
                                        s.builder.setShowGallery(false);
                                    }}},
        {QStringLiteral("gallery"), {2500, [](TabStores& s) { s.builder.openGallery(); }}},
        {QStringLiteral("command"), {2500, &openCommandBar}},
    };
    return table;
}

// The tab a word draws: one whose record says it is drawn.
std::optional<NotchTab> drawnTab(const QString& word)
{
    const auto tab = NotchTab::fromKey(word);
    return tab && !tab->isCustom() && tab->record()->renders ? tab : std::nullopt;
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
    const auto tab = drawnTab(word);
    const auto screen = screens().constFind(word);
    if (!tab && screen == screens().constEnd()) {
        BraskCLI::fail(QStringLiteral("Unknown tab ") + word);
        return 2;
    }
    TabStores stores(args);
    int settleMs = 0;
    if (tab) {
        const TabRecord& record = *tab->record();
        for (const char* name : record.stores)
            if (name && !stores.store(name)) {
                BraskCLI::fail(QStringLiteral("The render has no ") + QLatin1String(name));
                return 1;
            }
        // Each store gets ready as its own record says (none: it is drawn as made).
        for (const char* name : record.stores) {
            const StoreRecord* made = name ? AppStores::record(QLatin1String(name)) : nullptr;
            if (made && made->render)
                made->render(*stores.store(name), stores);
        }
        stores.model.setTab(*tab);
        settleMs = record.settleMs;
    } else {
        screen->prepare(stores);
        stores.model.setTab(NotchTab::Kind::Agents);
        settleMs = screen->settleMs;
    }
    stores.model.setMode(NotchModel::Mode::Expanded);
    runFor(settleMs);

    const double s = stores.model.scale();
    const QSize size = NotchGeometry::openSize(s).toSize();
    OffscreenRenderer::Options options;
    options.singletons = stores.view().singletons();
    options.properties = {{QStringLiteral("padding"), NotchGeometry::openInset() / 2}};
    return snapshot(OffscreenRenderer::view(QStringLiteral("OpenNotchFrame")), size, options, path, false) ? 0 : 1;
}

} // namespace BraskCLI
