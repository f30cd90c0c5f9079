/*
 * Builds the application's stores from one ordered table of records and hands them out by type. A
 * record gives a store's factory, the earlier stores the factory is passed, the phase it is made
 * in and, where it has them, its start and render steps. The constructor makes the app phase and
 * makeLaunched() the launch phase; start() then runs the start steps in the order of making, and
 * the destructor drops the stores in reverse. The adapter classes ahead of the table give stores
 * narrow interfaces to the shell, the notch and each other. They ask the shell for the notch at
 * each call, as there may be none yet, or none at all.
 */
#include "App/AppStores.h"

#include "Actions/FileActions.h"
#include "Agents/AgentSetup.h"
#include "Agents/AgentStore.h"
#include "App/AppCommandHost.h"
#include "App/LiveFeed.h"
#include "App/PaneLinks.h"
#include "App/ShotFileDialogs.h"
#include "App/UpdateController.h"
#include "Support/SkillContent.h"
#include "Command/CommandStore.h"
#include "Custom/CustomWidgetStore.h"
#include "Custom/WidgetBuilder.h"
#include "Custom/WidgetEditing.h"
#include "Editor/EditorControls.h"
#include "Editor/EditorKeys.h"
#include "Editor/ScreenshotStore.h"
#include "Editor/ScreenshotsTab.h"
#include "Editor/ShotDocument.h"
#include "Notch/AlertCenter.h"
#include "Notch/AppActions.h"
#include "Notch/DropTarget.h"
#include "Notch/LiveActivitySource.h"
#include "Notch/NotchGeometry.h"
#include "Notch/NotchModel.h"
#include "Notch/NotchTabKind.h"
#include "Notch/NotchWindowController.h"
#include "Onboarding/Diagnostics.h"
#include "Onboarding/Feedback.h"
#include "Onboarding/FeedbackState.h"
#include "Onboarding/MailComposer.h"
#include "Onboarding/OnboardingSession.h"
#include "Platform/ClipboardService.h"
#include "Platform/Clipboard/FrontApplication.h"
#include "Platform/Apps/LoginItem.h"
#include "Platform/PasteKeyboard.h"
#include "Platform/System/SleepWatcher.h"
#include "Settings/PaneSecrets.h"
#include "Settings/SettingsHost.h"
#include "Settings/SettingsPanes.h"
#include "Support/Defaults.h"
#include "Support/Paths.h"
#include "Usage/UsageStore.h"
#include "Views/Widgets/WidgetTabSupport.h"
#include "Widgets/BrowserTabs.h"
#include "Widgets/CalendarStore.h"
#include "Widgets/ClipboardStore.h"
#include "Widgets/FocusStore.h"
#include "Widgets/LaterStore.h"
#include "Widgets/MediaStore.h"
#include "Widgets/PushStore.h"
#include "Widgets/QuickToolsStore.h"
#include "Widgets/RemindersStore.h"
#include "Widgets/ShelfStore.h"
#include "Widgets/SystemStore.h"
#include "Widgets/ToolEngines/AudioNoiseOutput.h"
#include "Widgets/ToolEngines/DesktopQuickTools.h"

#include <QEventLoop>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

// The banners' sources: the reminders and the calendar events, while their stores are allowed.
class AlertSources final : public AlertHost {
public:
    AlertSources(RemindersStore& reminders, CalendarStore& calendar)
        : m_reminders(&reminders)
        , m_calendar(&calendar)
    {
    }
    // Nothing at all (nullopt) means the store is gone or not allowed; an empty list means it is
    // allowed and has no items. The two must stay apart for the caller.
    std::optional<QList<AlertReminder>> reminders() override
    {
        if (!m_reminders || !m_reminders->authorized())
            return std::nullopt;
        QList<AlertReminder> out;
        for (const RemindersStore::Item& item : m_reminders->items()) {
            // The values are given by position, so their order must follow the declared members of
            // AlertReminder.
            AlertReminder r{item.id, item.title, item.due, item.hasTime, item.list, item.color, {}, {}};
            // The callback outlives this loop and may run long after the store's list has changed,
            // so it holds its own copy of the item and a guarded pointer. If the store is gone by
            // then, it does nothing.
            r.snooze = [store = m_reminders, item](int minutes) {
                if (store)
                    store->snooze(item, minutes);
            };
            r.complete = [store = m_reminders, item] {
                if (store)
                    store->complete(item);
            };
            out << r;
        }
        return out;
    }
    // Keeps to the same contract as reminders(): nullopt without an allowed calendar, otherwise a
    // list that may be empty. Meetings carry plain values only, so nothing here reaches back into
    // the store later.
    std::optional<QList<AlertMeeting>> meetings() override
    {
        if (!m_calendar || !m_calendar->authorized())
            return std::nullopt;
        QList<AlertMeeting> out;
        for (const CalendarStore::Event& e : m_calendar->events())
            out << AlertMeeting{e.id, e.title, e.start, e.end, e.allDay, e.color, e.joinURL};
        return out;
    }

private:
    // Guarded pointers turn null by themselves when their store is destroyed, which is what the
    // checks in both methods and in the snooze and complete callbacks rely on.
    QPointer<RemindersStore> m_reminders;
    QPointer<CalendarStore> m_calendar;
};

// Where drops on the open notch go: dragged files to the file actions, links and text to Later.
class DropSink final : public DropTarget::Receiver {
public:
    DropSink(FileActions& actions, LaterStore& later)
        : m_actions(actions)
        , m_later(later)
    {
    }
    // Offers actions for the local files of a drop only, and names them by their raw strings. The
    // same strings come back through start(), so FileAction::raw() and FileAction::fromRaw() must
    // stay each other's inverse.
    QStringList actionsFor(const QList<QUrl>& urls) override
    {
        QStringList out;
        for (const FileActions::Action action : FileActions::actions(localPaths(urls)))
            out << FileAction::raw(action);
        return out;
    }
    // A string that names no action is ignored and starts no job. The URLs are filtered again
    // here, because the caller passes the drop as it came and not the paths that actionsFor()
    // worked out.
    void start(const QString& raw, const QList<QUrl>& files) override
    {
        if (const auto action = FileAction::fromRaw(raw))
            m_actions.start(*action, localPaths(files));
    }
    // The word "drop" goes along with links and text alike, so that Later can tell where an entry
    // came from.
    void addLink(const QString& url) override { m_later.addLink(url, std::nullopt, {}, QStringLiteral("drop")); }
    void addText(const QString& text) override { m_later.add(text, QStringLiteral("drop")); }

private:
    // Keeps the order of the files and leaves out what has no path on this machine: a drop of one
    // file and one web address gives a list of one path, and a drop of web addresses alone gives
    // an empty list.
    static QStringList localPaths(const QList<QUrl>& urls)
    {
        QStringList out;
        for (const QUrl& url : urls)
            if (url.isLocalFile())
                out << url.toLocalFile();
        return out;
    }

    // Plain references are enough here: the record of this receiver comes after those of both
    // stores, so it is made after them and destroyed before them.
    FileActions& m_actions;
    LaterStore& m_later;
};

// The settings panes' way to the running notch and the welcome window: before the launch (or
// before the notch exists) nothing happens.
class SettingsLink final : public SettingsHost {
public:
    explicit SettingsLink(AppShell& app)
        : m_app(app)
    {
    }
    void layoutNotch() override
    {
        // The controller is looked up afresh each time and not kept, because this object can be
        // made before it. Without one there is no layout to redo.
        if (NotchWindowController* notch = m_app.notch())
            notch->layout();
    }
    void updateNotchVisibility() override
    {
        if (NotchWindowController* notch = m_app.notch())
            notch->updateVisibility();
    }
    // This asks whether the app was launched, not whether there is a notch: the welcome is a
    // window of its own and can open on a desktop where no notch exists.
    void showWelcome() override
    {
        if (m_app.launched())
            m_app.showWelcome();
    }

private:
    AppShell& m_app;
};

// What the Widget Studio's engine asks of the running app: the widgets, the flash, the notch and
// its tabs, and the tools an agent run needs.
class BuilderHost final : public WidgetBuilder::Host {
public:
    BuilderHost(AppShell& app, CustomWidgetStore& custom, NotchModel& model)
        : m_app(app)
        , m_custom(custom)
        , m_model(model)
    {
    }
    CustomWidgetStore* store() override { return &m_custom; }
    void flash(const QString& icon, const QString& text, const QString& detail, double seconds) override
    {
        m_model.flash(icon, text, detail, seconds);
    }
    // Read from the model and not from the controller, so there is an answer even while no
    // controller exists.
    bool notchExpanded() override { return m_model.expanded(); }
    void collapseNotch() override
    {
        if (auto* notch = m_app.notch())
            notch->collapse();
    }
    // Both steps are repeated at each call, so an agent run finds the skill text of the running
    // build and an installed `brask`, whatever an earlier run left on disk.
    void prepareTools() override
    {
        Paths::writeSkill(SkillContent::markdown());
        Paths::installBrask();
    }
    // The builder knows tabs by their key strings, hence the key forms of the model's calls here
    // and in selectTab().
    void unhideTab(const QString& key) override { m_model.setHiddenKey(key, false); }
    void selectTab(const QString& key) override { m_model.selectKey(key); }
    // Opens nothing by itself: it only marks the model as opened by the hot key, the same state an
    // opening by key stands for.
    void keepNotchOpen() override { m_model.setOpenedByHotkey(true); }

private:
    AppShell& m_app;
    CustomWidgetStore& m_custom;
    NotchModel& m_model;
};

// The custom widget tab's commands that need the running application: hiding its tab, editing
// it with an agent in the Widget Studio, and the question and alert around moving it to the Trash.
class WidgetApp final : public WidgetTabSupport::App, public WidgetEditing::RemovalUi {
public:
    WidgetApp(AppShell& app, NotchModel& model, WidgetBuilder& builder)
        : m_app(app)
        , m_model(model)
        , m_builder(builder)
    {
    }
    void hideTab(const QString& id) override { m_model.setHidden(NotchTab::custom(id), true); }
    // Takes the same steps as the EditWithAgent action in AppDelegate::tabAction, so both ways in
    // must change together. The builder is given the widget before the notch expands, so the notch
    // opens on an edit that is already set up; without a notch the edit is still prepared.
    void editWithAgent(CustomWidget& widget) override
    {
        m_builder.openEdit(widget);
        if (auto* notch = m_app.notch())
            notch->expand(std::nullopt, true, true);
    }
    // One object plays both parts. The table lists it a second time under
    // WidgetEditing::RemovalUi, so code that asks for that type gets this same instance.
    WidgetEditing::RemovalUi& removalUi() override { return *this; }
    void collapse() override
    {
        if (auto* notch = m_app.notch())
            notch->collapse();
    }
    // Blocks until the user answers, but exec() runs an event loop of its own, so timers and store
    // signals go on meanwhile and the state around the caller may have changed when it returns.
    // Cancel, Escape and closing the box all count as no.
    bool confirm(const QString& question, const QString& detail) override
    {
        QMessageBox box(QMessageBox::Warning, question, question);
        box.setInformativeText(detail);
        QPushButton* trash = box.addButton(QStringLiteral("Move to Trash"), QMessageBox::AcceptRole);
        box.addButton(QMessageBox::Cancel);
        // Return confirms the move, since this button is the default one.
        box.setDefaultButton(trash);
        box.exec();
        // With a button of one's own the value of exec() is opaque, so the clicked button itself
        // is compared.
        return box.clickedButton() == trash;
    }
    // Modal as well: the call returns once the user has closed the message.
    void alert(const QString& message) override { QMessageBox::warning(nullptr, QStringLiteral("Halvane"), message); }

private:
    AppShell& m_app;
    NotchModel& m_model;
    WidgetBuilder& m_builder;
};

// The quick tools' notch steps: closing before a capture, opening on the tab after a QR code.
class ToolsNotch final : public QuickToolsNotch {
public:
    ToolsNotch(AppShell& app, NotchModel& model)
        : m_app(app)
        , m_model(model)
    {
    }
    void collapse() override
    {
        if (m_app.notch())
            m_app.notch()->collapse();
    }
    // Expands without naming a tab, then selects Tools in the model. The selection is made even
    // when there is no notch to expand, so Tools is the chosen tab whenever one shows.
    void showTools() override
    {
        if (m_app.notch())
            m_app.notch()->expand(std::nullopt, true);
        m_model.select(NotchTab(NotchTab::Kind::Tools));
    }
    void flash(const QString& icon, const QString& text, const QString& detail, double seconds) override
    {
        m_model.flash(icon, text, detail, seconds);
    }

private:
    AppShell& m_app;
    NotchModel& m_model;
};

// The feedback window's report, with the app's lines once it runs, and its way out to the user's
// mail app.
class FeedbackDesk final : public FeedbackHandOff {
public:
    // The stores are taken as const: a report reads them and changes nothing. They are only looked
    // at when report() runs, so it shows the state of that moment and not that of the making.
    FeedbackDesk(AppShell& app, const Defaults& defaults, const NotchModel& model, const CustomWidgetStore& widgets,
                 const AgentStore& agents)
        : m_app(app)
        , m_defaults(defaults)
        , m_model(model)
        , m_widgets(widgets)
        , m_agents(agents)
    {
    }
    QString report() override
    {
        // Stays empty until the application is launched, and the report is then made from the
        // system's details alone: figures from stores that haven't started would say nothing true
        // about the app.
        std::optional<Diagnostics::AppFacts> facts;
        if (m_app.launched())
            facts = Diagnostics::appFacts(m_defaults, m_model, m_widgets, m_agents);
        return Diagnostics::report(SystemInfo::current(), facts, Diagnostics::launchedAt(),
                                   QDateTime::currentDateTime());
    }
    bool send(const QString& subject, const QString& body, const std::optional<QString>& details) override
    {
        return Feedback::send(subject, body, details, MailComposer::desktop());
    }

private:
    AppShell& m_app;
    const Defaults& m_defaults;
    const NotchModel& m_model;
    const CustomWidgetStore& m_widgets;
    const AgentStore& m_agents;
};

// Opens the notch as the global key does, through whatever controller exists when it's asked:
// none without a display, so the welcome window's closing opens nothing there.
class AppNotchOpener final : public NotchOpener {
public:
    explicit AppNotchOpener(AppShell& app)
        : m_app(app)
    {
    }
    // Passes the same arguments as the opening half of AppDelegate::toggleNotch. Unlike the key,
    // it doesn't close a notch that is already open.
    void expandByHotkey() override
    {
        if (NotchWindowController* notch = m_app.notch())
            notch->expand(std::nullopt, true);
    }

private:
    AppShell& m_app;
};

// A store that `T`'s record makes elsewhere, seen under another of its types.
template <class As, class T>
std::shared_ptr<As> seenAs(T& made)
{
    // The pointer shares ownership with an empty owner, so it frees nothing: `made` must outlive
    // each use. The conversion to `As` happens here, while both types are known, because the
    // stores are later handed out as bare void pointers. For WidgetApp, whose RemovalUi part is
    // its second base, the address under that type can differ from that of the whole object.
    return std::shared_ptr<As>(std::shared_ptr<void>(), &made);
}

// Beside a running application the render only looks: what the store keeps is the application's,
// and the render never writes it.
template <class T>
void startLookingOnly(T& store, const RenderOptions&)
{
    // Must come before start(), so that the store is already barred from writing when it begins to
    // read.
    store.setLookOnly(true);
    store.start();
}

// The options go unused; the parameter is there because a record's render step is called with the
// store and the options.
template <class T>
void startForRender(T& store, const RenderOptions&)
{
    store.start();
}

// Puts the query given to the render into the store and evaluates it at once, so the picture shows
// an answer and not just the typed line.
void prepareTools(QuickToolsStore& tools, const RenderOptions& options)
{
    tools.setQuery(options.option("q"));
    tools.evaluate();
    // A currency line waits for its rate as the tab would.
    if (tools.answer() == QStringLiteral("…")) {
        // The event loop lets the answer for the rate arrive while this function waits. The wait
        // is a fixed 2500 ms: it doesn't end early when the rate comes, and if none comes the
        // render goes on with the ellipsis. A line with an immediate answer skips all of this.
        QEventLoop wait;
        QTimer::singleShot(2500, &wait, &QEventLoop::quit);
        wait.exec();
    }
}

using R = StoreRecord;

// The application's stores in the order they are made (and, where a record starts its store, in
// the order they start); each names the stores it needs, which come before it.
std::vector<StoreRecord> makeTable()
{
    // A record may need stores of its own phase listed above it, and a launch record may need any
    // app store: DropTarget (launch) names NotchModel (app). The reverse fails even with the
    // launch record listed first, since the whole app phase is made before it, and find() would
    // end the process. A factory's parameters follow the order of the types its record lists after
    // the first.
    return {
        // The user's settings, handed to the stores that name them as a need.
        R::of<Defaults>([](AppStores&) { return seenAs<Defaults>(Defaults::shared()); }).hidden(),
        R::of<AppActions>([](AppStores&) { return std::make_unique<AppActions>(); }),
        R::of<NotchModel, Defaults>([](AppStores&, Defaults& defaults) { return std::make_unique<NotchModel>(defaults); }),
        R::of<RemindersStore>([](AppStores&) { return std::make_unique<RemindersStore>(); })
            .starts<RemindersStore>([](RemindersStore& s) { s.start(); })
            .rendered<RemindersStore>(&startForRender<RemindersStore>),
        R::of<PushStore>([](AppStores&) { return std::make_unique<PushStore>(); })
            .hidden()
            .starts<PushStore>([](PushStore& s) { s.start(); }),
        R::of<AgentStore>([](AppStores&) { return std::make_unique<AgentStore>(); })
            .starts<AgentStore>([](AgentStore& s) { s.start(); })
            .rendered<AgentStore>(&startLookingOnly<AgentStore>),
        R::of<AgentSetup>([](AppStores&) { return std::make_unique<AgentSetup>(); }),
        R::of<UsageStore, Defaults>([](AppStores&, Defaults& defaults) {
            return std::make_unique<UsageStore>(defaults);
        })
            .starts<UsageStore>([](UsageStore& s) { s.start(); })
            .rendered<UsageStore>(&startForRender<UsageStore>),
        R::of<ClipboardStore, Defaults>([](AppStores&, Defaults& defaults) {
            // The name is asked for through a function, so the store learns which application is
            // in front at the moment it asks and not at the moment it was made.
            return std::make_unique<ClipboardStore>(defaults, ClipboardService::shared(),
                                                    [] { return FrontApplication::name(); });
        })
            .starts<ClipboardStore>([](ClipboardStore& s) { s.start(); }) // reads clipboard.json, then follows the copies
            .rendered<ClipboardStore>(&startLookingOnly<ClipboardStore>),
        R::of<MediaStore>([](AppStores&) { return std::make_unique<MediaStore>(); })
            .starts<MediaStore>([](MediaStore& s) { s.start(); })
            .rendered<MediaStore>([](MediaStore& s, const RenderOptions&) {
                // The players' answers arrive within the settle time.
                s.start();
                // The render takes its picture after a short settle time, so the players are asked
                // at once.
                s.refreshFromPlayers();
            }),
        R::of<ShelfStore, Defaults>([](AppStores&, Defaults& defaults) { return std::make_unique<ShelfStore>(defaults); })
            .starts<ShelfStore>([](ShelfStore& s) { s.start(); }),
        R::of<FocusSystem>([](AppStores&) { return std::make_unique<FocusSystem>(); }),
        R::of<NoiseOutput>([](AppStores&) { return std::make_unique<AudioNoiseOutput>(); }),
        R::of<FocusStore, Defaults, FocusSystem, NoiseOutput>([](AppStores&, Defaults& defaults, FocusSystem& system, NoiseOutput& noise) {
            // The system and the noise output are records of their own ahead of this one, so both
            // exist for as long as the focus store that refers to them.
            return std::make_unique<FocusStore>(defaults, system, noise);
        }),
        R::of<QuickToolsServices>([](AppStores& s) -> std::shared_ptr<QuickToolsServices> {
            // A desktop that brings its own tools keeps owning them; the table only refers to
            // them, and they must outlive the stores. Otherwise the real desktop tools are made
            // here and owned by the table. The lambda spells out its return type because the two
            // branches return different pointer types.
            if (s.desktop.tools)
                return seenAs<QuickToolsServices>(*s.desktop.tools);
            return std::make_unique<DesktopQuickTools>(ClipboardService::shared());
        }),
        R::of<QuickToolsNotch, NotchModel>(
            [](AppStores& s, NotchModel& model) { return std::make_unique<ToolsNotch>(s.shell, model); }),
        R::of<QuickToolsStore, Defaults, QuickToolsServices, QuickToolsNotch>(
            [](AppStores&, Defaults& defaults, QuickToolsServices& services, QuickToolsNotch& notch) {
                return std::make_unique<QuickToolsStore>(defaults, services, &notch);
            })
            .rendered<QuickToolsStore>(&prepareTools),
        R::of<SystemStore>([](AppStores&) { return std::make_unique<SystemStore>(); })
            // One sample for the tab's first showing; more only while it shows.
            .starts<SystemStore>([](SystemStore& s) { s.update(); })
            .rendered<SystemStore>(&startForRender<SystemStore>),
        R::of<CalendarStore>([](AppStores&) { return std::make_unique<CalendarStore>(); })
            .starts<CalendarStore>([](CalendarStore& s) { s.start(); })
            .rendered<CalendarStore>(&startForRender<CalendarStore>),
        R::of<CustomWidgetStore, Defaults>(
            [](AppStores&, Defaults& defaults) { return std::make_unique<CustomWidgetStore>(defaults); })
            .starts<CustomWidgetStore>([](CustomWidgetStore& s) { s.start(); }),
        R::of<ScreenshotStore, Defaults>([](AppStores& s, Defaults& defaults) {
            // Only the way of capturing comes from the desktop given to the application; the other
            // options keep their defaults.
            ScreenshotStore::Options options;
            options.capture = s.desktop.capture;
            return std::make_unique<ScreenshotStore>(defaults, options);
        })
            // Screenshots are watched only once the user turned them on; shots already there
            // aren't news.
            .starts<ScreenshotStore>([](ScreenshotStore& s) {
                // The setting is looked at once, when the stores start. With it off, neither the
                // list is read nor the folder watched from here.
                if (s.enabled()) {
                    // The shots on disk are read before the watch begins, so they are already
                    // known when the first change is reported.
                    s.reload(false);
                    s.watch();
                }
            }),
        // The launch starts it between the global keys (AppDelegate::registerHotKeys).
        R::of<LaterStore, Defaults>([](AppStores&, Defaults& defaults) {
            return std::make_unique<LaterStore>(defaults, LaterStore::Clock(), BrowserTabs::system());
        })
            .rendered<LaterStore>([](LaterStore& s, const RenderOptions&) { s.load(); }),
        R::of<WidgetBuilder::Host, CustomWidgetStore, NotchModel>(
            [](AppStores& s, CustomWidgetStore& custom, NotchModel& model) {
                // The host is made before the builder and knows nothing of it, which keeps the two
                // from needing each other in a circle.
                return std::make_unique<BuilderHost>(s.shell, custom, model);
            }),
        R::of<WidgetBuilder, Defaults, WidgetBuilder::Host>([](AppStores&, Defaults& defaults, WidgetBuilder::Host& host) {
            return std::make_unique<WidgetBuilder>(defaults, host);
        }),
        R::of<FileActions>([](AppStores&) { return std::make_unique<FileActions>(); }),
        R::of<AlertHost, RemindersStore, CalendarStore>(
            [](AppStores&, RemindersStore& reminders, CalendarStore& calendar) {
                return std::make_unique<AlertSources>(reminders, calendar);
            }),
        R::of<AlertCenter, AlertHost>([](AppStores&, AlertHost& host) { return std::make_unique<AlertCenter>(host); })
            .starts<AlertCenter>([](AlertCenter& s) { s.start(); }),
        R::of<DropTarget::Receiver, FileActions, LaterStore>([](AppStores&, FileActions& actions, LaterStore& later) {
            return std::make_unique<DropSink>(actions, later);
        }),
        R::of<AppCommandHost, NotchModel, AppActions, AgentStore, CustomWidgetStore, ClipboardStore, LaterStore,
              RemindersStore, FileActions, WidgetBuilder, FocusStore>(
            [](AppStores& s, NotchModel& model, AppActions& actions, AgentStore& agents, CustomWidgetStore& custom,
               ClipboardStore& clipboard, LaterStore& later, RemindersStore& reminders, FileActions& fileActions,
               WidgetBuilder& builder, FocusStore& focus) {
                // The notch goes in as a function and not as a pointer, because its controller may
                // be made after this host: the shell is asked at each use and may answer null.
                return std::make_unique<AppCommandHost>(AppCommandHost::Parts{
                    .model = &model,
                    .actions = &actions,
                    .agents = &agents,
                    .custom = &custom,
                    .clipboard = &clipboard,
                    .later = &later,
                    .reminders = &reminders,
                    .fileActions = &fileActions,
                    .builder = &builder,
                    .focus = &focus,
                    .notch = [&shell = s.shell] { return shell.notch(); },
                });
            }),
        // The bar lists the running application's stores only: an application never launched
        // lists nothing.
        R::of<CommandStore, Defaults, AppCommandHost>([](AppStores& s, Defaults& defaults, AppCommandHost& host) {
            // The launch is checked each time the host is asked for, so the same command store
            // goes from an empty list to a full one without being made again.
            return std::make_unique<CommandStore>(
                defaults, [&shell = s.shell, &host]() -> CommandHost* { return shell.launched() ? &host : nullptr; });
        }),
        R::of<ShotChooser>([](AppStores&) { return std::make_unique<ShotFileDialogs>(); }),
        R::of<ShotDocument, Defaults, ShotChooser>([](AppStores&, Defaults& defaults, ShotChooser& chooser) {
            return std::make_unique<ShotDocument>(defaults, ShotDocument::Options{.chooser = &chooser});
        }),
        R::of<EditorControls, ShotDocument>(
            [](AppStores&, ShotDocument& shot) { return std::make_unique<EditorControls>(shot); }),
        R::of<EditorKeys, ShotDocument>([](AppStores&, ShotDocument& shot) { return std::make_unique<EditorKeys>(shot); }),
        R::of<ScreenshotsTab, Defaults, ScreenshotStore>([](AppStores&, Defaults& defaults, ScreenshotStore& screenshots) {
            // The lambda's parameters follow the record's list of types, while ScreenshotsTab
            // takes the two the other way round.
            return std::make_unique<ScreenshotsTab>(screenshots, defaults);
        }),
        R::of<UpdateController>([](AppStores&) { return std::make_unique<UpdateController>(); }).hidden(),
        R::of<LiveActivitySource>([](AppStores&) { return std::make_unique<LiveActivitySource>(); }),
        R::of<NotchGeometry>([](AppStores&) { return std::make_unique<NotchGeometry>(); }),
        R::of<WidgetApp, NotchModel, WidgetBuilder>([](AppStores& s, NotchModel& model, WidgetBuilder& builder) {
            return std::make_unique<WidgetApp>(s.shell, model, builder);
        }),
        R::of<WidgetEditing::RemovalUi, WidgetApp>(
            [](AppStores&, WidgetApp& app) { return seenAs<WidgetEditing::RemovalUi>(app); }),
        R::of<NotchOpener>([](AppStores& s) { return std::make_unique<AppNotchOpener>(s.shell); }),
        R::of<LoginItem>([](AppStores&) { return std::make_unique<LoginItem>(); }), // the autostart entry
        R::of<OnboardingSession, NotchModel, Defaults, NotchOpener, CommandStore, LoginItem>(
            [](AppStores&, NotchModel& model, Defaults& defaults, NotchOpener& opener, CommandStore& command,
               LoginItem& login) {
                // The command store and the login item are set before the session leaves the
                // factory, so whoever gets it from the table finds it complete. The session holds
                // plain pointers to all three helpers, which their earlier records keep alive
                // longer than it.
                auto session = std::make_unique<OnboardingSession>(model, defaults, &opener);
                session->setCommand(&command);
                session->setLoginItem(&login);
                return session;
            }),
        R::of<FeedbackHandOff, Defaults, NotchModel, CustomWidgetStore, AgentStore>(
            [](AppStores& s, Defaults& defaults, NotchModel& model, CustomWidgetStore& custom, AgentStore& agents) {
                return std::make_unique<FeedbackDesk>(s.shell, defaults, model, custom, agents);
            }),
        R::of<FeedbackState, FeedbackHandOff, Defaults>([](AppStores&, FeedbackHandOff& desk, Defaults& defaults) {
            return std::make_unique<FeedbackState>(desk, defaults);
        }),
        R::of<SettingsHost>([](AppStores& s) { return std::make_unique<SettingsLink>(s.shell); }),

        // Made as the launch builds the notch's engine.
        R::of<SleepWatcher, FocusStore>([](AppStores&, FocusStore& focus) {
            // Wired before it is handed over, so a sleep is passed on to the focus store from the
            // start. With the focus store as receiver, Qt drops the connection when either end is
            // destroyed.
            auto sleep = std::make_unique<SleepWatcher>();
            QObject::connect(sleep.get(), &SleepWatcher::aboutToSleep, &focus, &FocusStore::systemWillSleep);
            return sleep;
        }).hidden()
            .atLaunch(),
        R::of<DropTarget, NotchModel, DropTarget::Receiver>([](AppStores&, NotchModel& model, DropTarget::Receiver& sink) {
            return std::make_unique<DropTarget>(model, &sink);
        }).atLaunch(),
        R::of<LiveFeed, Defaults, NotchModel, AgentStore, PushStore, RemindersStore, CustomWidgetStore, WidgetBuilder,
              MediaStore, ScreenshotStore, FocusStore, LiveActivitySource>(
            [](AppStores&, Defaults& defaults, NotchModel& model, AgentStore& agents, PushStore& pushes,
               RemindersStore& reminders, CustomWidgetStore& custom, WidgetBuilder& builder, MediaStore& media,
               ScreenshotStore& screenshots, FocusStore& focus, LiveActivitySource& live) {
                // The stores are listed by position, so a change to the members of
                // LiveFeed::Stores must be matched here in the same order.
                return std::make_unique<LiveFeed>(
                    defaults, LiveFeed::Stores{model, agents, pushes, reminders, custom, builder, media, screenshots, focus},
                    live);
            })
            .hidden()
            .atLaunch(),
        R::of<WidgetTabSupport, CustomWidgetStore, WidgetApp>([](AppStores&, CustomWidgetStore& custom, WidgetApp& app) {
            return std::make_unique<WidgetTabSupport>(&custom, &app);
        }).atLaunch(),
        R::of<PaneHost, WidgetBuilder, CustomWidgetStore, RemindersStore, WidgetEditing::RemovalUi>(
            [](AppStores& s, WidgetBuilder& builder, CustomWidgetStore& custom, RemindersStore& reminders,
               WidgetEditing::RemovalUi& removal) {
                // The three functions put off asking the shell until a pane needs the answer. The
                // clip cycler, for one, is null until AppDelegate::registerHotKeys() makes it, so
                // a pointer taken here could stay null for good.
                return std::make_unique<PaneLinks>(PaneLinks::Parts{
                    .builder = builder,
                    .custom = custom,
                    .reminders = reminders,
                    .removalUi = &removal,
                    .newWidget = [&shell = s.shell] { shell.newWidget(); },
                    .notch = [&shell = s.shell] { return shell.notch(); },
                    .clipCycler = [&shell = s.shell] { return shell.clipCycler(); },
                });
            })
            .atLaunch(),
        R::of<SettingsPanes, Defaults, NotchModel, CustomWidgetStore, UsageStore, AgentSetup, PaneHost, SettingsHost>(
            [](AppStores&, Defaults& defaults, NotchModel& model, CustomWidgetStore& custom, UsageStore& usage,
               AgentSetup& setup, PaneHost& host, SettingsHost& settingsHost) {
                // These parts are given by position too. The paste keyboard comes from the same
                // shared() call that AppDelegate::registerHotKeys() uses for the clip cycler.
                return std::make_unique<SettingsPanes>(SettingsPanes::Parts{
                    model, custom, usage, setup, defaults, PaneSecrets::keyring(), PasteKeyboard::shared(defaults),
                    ClipboardService::shared(), BrowserTabs::system(), &host, &settingsHost});
            })
            .atLaunch(),
    };
}

} // namespace

// Built at the first call and kept until the process ends. The vector must not change after that:
// each made store keeps a pointer to its record inside it.
const std::vector<StoreRecord>& AppStores::table()
{
    static const std::vector<StoreRecord> records = makeTable();
    return records;
}

// Finds a record by its name, whether or not its store has been made; an unknown name gives null.
const StoreRecord* AppStores::record(const QString& name)
{
    for (const StoreRecord& r : table())
        if (r.name == name)
            return &r;
    return nullptr;
}

// The shell and the desktop must be set before the first record is made, since the factories read
// both from this object.
AppStores::AppStores(AppShell& shell, const AppDesktop& desktop)
    : shell(shell)
    , desktop(desktop)
{
    make(StoreRecord::Phase::app);
}

// Pops the stores one at a time from the end, because a vector promises no order for destroying
// its elements. A store thus goes before those it was handed: the widget builder first, then its
// host, then the custom widgets and the notch model. Entries made by seenAs() only drop a
// reference and destroy nothing.
AppStores::~AppStores()
{
    while (!m_made.empty())
        m_made.pop_back();
}

// Adds the launch stores behind those of the app phase, where they can find them. It is for one
// call only: a second would make another set, which find() would pass over, as it returns the
// first match.
void AppStores::makeLaunched() { make(StoreRecord::Phase::launch); }

// Each store is added before the next record is made, because later factories look for their needs
// among the stores made so far. A store can't find itself while it is being made, as it is added
// only once its factory has returned.
void AppStores::make(StoreRecord::Phase phase)
{
    for (const StoreRecord& record : table())
        if (record.phase == phase)
            m_made.push_back({&record, record.make(*this)});
}

// Runs over the stores made by the time of the call, in the order they were made, and skips
// records without a start step. The launch records have none at present; one that gains it would
// start only if makeLaunched() came before this call.
void AppStores::start()
{
    for (const Made& made : m_made)
        if (made.record->start)
            made.record->start(made.store.get());
}

// Stores are told apart by the type their record was listed under, not by the class that was made:
// the noise output is found as NoiseOutput and not as AudioNoiseOutput. The name serves the
// message only. The result is not null, so callers may use it without a check.
void* AppStores::find(const void* type, const char* name) const
{
    for (const Made& made : m_made)
        if (made.record->type == type)
            return made.store.get();
    // A record asked for a store that no earlier record made: the table's order is wrong.
    std::fprintf(stderr, "halvane: no store is made before it is needed: %s\n", name);
    // Asking for a launch store such as DropTarget before makeLaunched() ends here too. Stopping
    // at once names the culprit, where a null pointer would fail later and far from the cause.
    std::abort();
}

// Collects the stores whose records have a form for the views, in the order they were made. It is
// a picture of the moment: launch stores are in it only when it is taken after makeLaunched().
ViewStores AppStores::views() const
{
    ViewStores stores;
    for (const Made& made : m_made)
        if (made.record->forViews)
            stores.add(made.record->forViews(made.store.get()));
    return stores;
}
