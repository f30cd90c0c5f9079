#include "App/AppDelegate.h"

#include "Actions/FileActions.h"
#include "Actions/FileOps.h"
#include "Agents/AgentStore.h"
#include "Agents/AgentSetup.h"
#include "Agents/Hooks/HookScript.h"
#include "Agents/Hooks/OpenCodePlugin.h"
#include "Agents/FocusRunner.h"
#include "Platform/AppWindows.h"
#include "App/AppCommandHost.h"
#include "App/DesktopEntry.h"
#include "App/LiveFeed.h"
#include "App/SettingsOpener.h"
#include "App/ShotFileDialogs.h"
#include "App/TrayMenu.h"
#include "App/UpdateController.h"
#include "App/WindowPlacement.h"
#include "CLI/SkillContent.h"
#include "Command/CommandStore.h"
#include "Custom/CustomWidgetStore.h"
#include "Custom/WidgetBuilder.h"
#include "Custom/WidgetEditing.h"
#include "Editor/ScreenshotStore.h"
#include "Editor/ShotDocument.h"
#include "Editor/EditorControls.h"
#include "Editor/EditorKeys.h"
#include "Editor/ScreenshotsTab.h"
#include "Notch/AlertCenter.h"
#include "Notch/DropTarget.h"
#include "Notch/HotKey.h"
#include "Notch/LiveActivitySource.h"
#include "Notch/NotchGeometry.h"
#include "Notch/NotchInput.h"
#include "Notch/NotchModel.h"
#include "Notch/NotchPeek.h"
#include "Notch/NotchWindowController.h"
#include "Notch/SymbolImageProvider.h"
#include "Views/AgentImageProvider.h"
#include "Platform/FrontApplication.h"
#include "Platform/LayerShellPanel.h"
#include "Platform/NotchWindowLayer.h"
#include "Platform/PlatformInfo.h"
#include "Platform/ScreenInfo.h"
#include "Platform/SystemSound.h"
#include "Platform/WaylandSession.h"
#include "Platform/X11.h"
#include "Platform/X11Ewmh.h"
#include "Platform/X11PointerMonitor.h"
#include "Support/Defaults.h"
#include "Support/UserSettings.h"
#include "Support/Log.h"
#include "Support/Paths.h"
#include "Usage/UsageStore.h"
#include "Views/ViewStores.h"
#include "App/ClipCyclerLinks.h"
#include "App/PaneLinks.h"
#include "Platform/PasteKeyboard.h"
#include "Settings/PaneSecrets.h"
#include "Settings/SettingsPanes.h"
#include "Widgets/BrowserTabs.h"
#include "Notch/ClipCycler.h"
#include "Views/Widgets/WidgetTabSupport.h"
#include "Views/Actions/ThumbnailProvider.h"
#include "Views/Editor/ShotImageProvider.h"
#include "Widgets/CalendarStore.h"
#include "Widgets/ClipboardStore.h"
#include "Widgets/LaterStore.h"
#include "Widgets/PushStore.h"
#include "Widgets/RemindRequest.h"
#include "Widgets/RemindersStore.h"
#include "Widgets/ShelfStore.h"
#include "Widgets/MediaStore.h"
#include "Platform/SleepWatcher.h"
#include "Views/Tools/QrImageProvider.h"
#include "Widgets/FocusStore.h"
#include "Widgets/QuickToolsStore.h"
#include "Widgets/ToolEngines/AudioChime.h"
#include "Widgets/ToolEngines/AudioNoiseOutput.h"
#include "Widgets/ToolEngines/DesktopQuickTools.h"
#include "Widgets/SystemStore.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include "Onboarding/OnboardingSession.h"
#include "Onboarding/Diagnostics.h"
#include "Onboarding/Feedback.h"
#include "Onboarding/FeedbackState.h"
#include "Onboarding/MailComposer.h"
#include "Platform/LoginItem.h"
#include "Settings/SettingsHost.h"
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <malloc.h>

// The banners' sources: the reminders and the calendar events, while their stores are allowed.
class AppDelegate::AlertSources final : public AlertHost {
public:
    AlertSources(RemindersStore& reminders, CalendarStore& calendar)
        : m_reminders(&reminders)
        , m_calendar(&calendar)
    {
    }
    std::optional<QList<AlertReminder>> reminders() override
    {
        if (!m_reminders || !m_reminders->authorized())
            return std::nullopt;
        QList<AlertReminder> out;
        for (const RemindersStore::Item& item : m_reminders->items()) {
            AlertReminder r{item.id, item.title, item.due, item.hasTime, item.list, item.color, {}, {}};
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
    QPointer<RemindersStore> m_reminders;
    QPointer<CalendarStore> m_calendar;
};

// Where drops on the open notch go: dragged files to the file actions, links and text to Later.
class AppDelegate::DropSink final : public DropTarget::Receiver {
public:
    DropSink(FileActions& actions, LaterStore& later)
        : m_actions(actions)
        , m_later(later)
    {
    }
    QStringList actionsFor(const QList<QUrl>& urls) override
    {
        QStringList out;
        for (const FileActions::Action action : FileActions::actions(localPaths(urls)))
            out << FileAction::raw(action);
        return out;
    }
    void start(const QString& raw, const QList<QUrl>& files) override
    {
        if (const auto action = FileAction::fromRaw(raw))
            m_actions.start(*action, localPaths(files));
    }
    void addLink(const QString& url) override { m_later.addLink(url, std::nullopt, {}, QStringLiteral("drop")); }
    void addText(const QString& text) override { m_later.add(text, QStringLiteral("drop")); }

private:
    static QStringList localPaths(const QList<QUrl>& urls)
    {
        QStringList out;
        for (const QUrl& url : urls)
            if (url.isLocalFile())
                out << url.toLocalFile();
        return out;
    }

    FileActions& m_actions;
    LaterStore& m_later;
};

// What the notch's controller asks of the running app: the tab its live activities prefer, the
// drag over the notch window, and the app's other windows.
class AppDelegate::NotchHost final : public NotchWindowController::Host {
public:
    NotchHost(QQuickWindow* window, LiveFeed& feed)
        : m_window(window)
        , m_feed(feed)
        , m_dragFiles(LiveFeed::dragFilesWatcher(window))
    {
    }
    std::optional<NotchTab> preferredTab() override { return LiveActivities::preferredTab(m_feed.inputs()); }
    bool dragHoldsFiles() override { return m_dragFiles(); }
    bool ownWindowAt(QPoint at) override
    {
        for (QWindow* w : QGuiApplication::topLevelWindows())
            if (w != m_window && w->isVisible() && w->geometry().contains(at))
                return true;
        return false;
    }

private:
    QPointer<QQuickWindow> m_window;
    LiveFeed& m_feed;
    std::function<bool()> m_dragFiles;
};

// The settings panes' way to the running notch and the welcome window: before the launch (or
// before the notch exists) nothing happens.
class AppDelegate::SettingsLink final : public SettingsHost {
public:
    explicit SettingsLink(AppDelegate& app)
        : m_app(app)
    {
    }
    void layoutNotch() override
    {
        if (NotchWindowController* notch = m_app.notch())
            notch->layout();
    }
    void updateNotchVisibility() override
    {
        if (NotchWindowController* notch = m_app.notch())
            notch->updateVisibility();
    }
    void showWelcome() override
    {
        if (m_app.m_launched)
            m_app.showWelcome();
    }

private:
    AppDelegate& m_app;
};

// What the Widget Studio's engine asks of the running app: the widgets, the flash, the notch and
// its tabs, and the tools an agent run needs.
class AppDelegate::BuilderHost final : public WidgetBuilder::Host {
public:
    explicit BuilderHost(AppDelegate& app)
        : m_app(app)
    {
    }
    CustomWidgetStore* store() override { return &m_app.custom(); }
    void flash(const QString& icon, const QString& text, const QString& detail, double seconds) override
    {
        m_app.model().flash(icon, text, detail, seconds);
    }
    bool notchExpanded() override { return m_app.model().expanded(); }
    void collapseNotch() override
    {
        if (auto* notch = m_app.notch())
            notch->collapse();
    }
    void prepareTools() override
    {
        Paths::writeSkill(SkillContent::markdown());
        Paths::installBrask();
    }
    void unhideTab(const QString& key) override { m_app.model().setHiddenKey(key, false); }
    void selectTab(const QString& key) override { m_app.model().selectKey(key); }
    void keepNotchOpen() override { m_app.model().setOpenedByHotkey(true); }

private:
    AppDelegate& m_app;
};

// The custom widget tab's commands that need the running application: hiding its tab, editing
// it with an agent in the Widget Studio, and the question and alert around moving it to the Trash.
class AppDelegate::WidgetApp final : public WidgetTabSupport::App, public WidgetEditing::RemovalUi {
public:
    explicit WidgetApp(AppDelegate& app)
        : m_app(app)
    {
    }
    void hideTab(const QString& id) override { m_app.model().setHidden(NotchTab::custom(id), true); }
    void editWithAgent(CustomWidget& widget) override
    {
        m_app.builder().openEdit(widget);
        if (auto* notch = m_app.notch())
            notch->expand(std::nullopt, true, true);
    }
    WidgetEditing::RemovalUi& removalUi() override { return *this; }
    void collapse() override
    {
        if (auto* notch = m_app.notch())
            notch->collapse();
    }
    bool confirm(const QString& question, const QString& detail) override
    {
        QMessageBox box(QMessageBox::Warning, question, question);
        box.setInformativeText(detail);
        QPushButton* trash = box.addButton(QStringLiteral("Move to Trash"), QMessageBox::AcceptRole);
        box.addButton(QMessageBox::Cancel);
        box.setDefaultButton(trash);
        box.exec();
        return box.clickedButton() == trash;
    }
    void alert(const QString& message) override { QMessageBox::warning(nullptr, QStringLiteral("Halvane"), message); }

private:
    AppDelegate& m_app;
};

// The quick tools' notch steps: closing before a capture, opening on the tab after a QR code.
class AppDelegate::ToolsNotch final : public QuickToolsNotch {
public:
    explicit ToolsNotch(AppDelegate& app)
        : m_app(app)
    {
    }
    void collapse() override
    {
        if (m_app.notch())
            m_app.notch()->collapse();
    }
    void showTools() override
    {
        if (m_app.notch())
            m_app.notch()->expand(std::nullopt, true);
        m_app.model().select(NotchTab(NotchTab::Kind::Tools));
    }
    void flash(const QString& icon, const QString& text, const QString& detail, double seconds) override
    {
        m_app.model().flash(icon, text, detail, seconds);
    }

private:
    AppDelegate& m_app;
};

// The feedback window's report, with the app's lines once it runs, and its way out to the user's
// mail app.
class AppDelegate::FeedbackDesk final : public FeedbackHandOff {
public:
    FeedbackDesk(const bool& launched, const NotchModel& model, const CustomWidgetStore& widgets,
                 const AgentStore& agents)
        : m_launched(launched)
        , m_model(model)
        , m_widgets(widgets)
        , m_agents(agents)
    {
    }
    QString report() override
    {
        std::optional<Diagnostics::AppFacts> facts;
        if (m_launched)
            facts = Diagnostics::appFacts(m_model, m_widgets, m_agents);
        return Diagnostics::report(SystemInfo::current(), facts, Diagnostics::launchedAt(),
                                   QDateTime::currentDateTime());
    }
    bool send(const QString& subject, const QString& body, const std::optional<QString>& details) override
    {
        return Feedback::send(subject, body, details, MailComposer::desktop());
    }

private:
    const bool& m_launched;
    const NotchModel& m_model;
    const CustomWidgetStore& m_widgets;
    const AgentStore& m_agents;
};

namespace {

const QString kModule = QStringLiteral("qrc:/qt/qml/Halvane/");

ScreenshotStore::Options screenshotOptions(ShotCapture* capture)
{
    ScreenshotStore::Options options;
    options.capture = capture;
    return options;
}

} // namespace

namespace {

// Opens the notch as the global key does, through whatever controller exists when it's asked:
// none without a display, so the welcome window's closing opens nothing there.
class AppNotchOpener final : public NotchOpener {
public:
    explicit AppNotchOpener(AppDelegate& app)
        : m_app(app)
    {
    }
    void expandByHotkey() override
    {
        if (NotchWindowController* notch = m_app.notch())
            notch->expand(std::nullopt, true);
    }

private:
    AppDelegate& m_app;
};

} // namespace

AppDelegate::AppDelegate(const Desktop& desktop)
    : m_actions(std::make_unique<AppActions>())
    , m_model(std::make_unique<NotchModel>())
    , m_agents(std::make_unique<AgentStore>())
    , m_agentSetup(std::make_unique<AgentSetup>())
    , m_usage(std::make_unique<UsageStore>())
    , m_clipboard(std::make_unique<ClipboardStore>([] { return FrontApplication::name(); }))
    , m_shelf(std::make_unique<ShelfStore>())
    , m_focusSystem(std::make_unique<FocusSystem>())
    , m_noise(std::make_unique<AudioNoiseOutput>())
    , m_focus(std::make_unique<FocusStore>(Defaults::shared(), *m_focusSystem, *m_noise))
    , m_toolsDesktop(desktop.tools ? nullptr : std::make_unique<DesktopQuickTools>())
    , m_toolsNotch(std::make_unique<ToolsNotch>(*this))
    , m_tools(std::make_unique<QuickToolsStore>(Defaults::shared(), desktop.tools ? *desktop.tools : *m_toolsDesktop,
                                                m_toolsNotch.get()))
    , m_system(std::make_unique<SystemStore>())
    , m_calendar(std::make_unique<CalendarStore>())
    , m_custom(std::make_unique<CustomWidgetStore>())
    , m_pushes(std::make_unique<PushStore>())
    , m_later(std::make_unique<LaterStore>())
    , m_reminders(std::make_unique<RemindersStore>())
    , m_builderHost(std::make_unique<BuilderHost>(*this))
    , m_builder(std::make_unique<WidgetBuilder>(*m_builderHost))
    , m_fileActions(std::make_unique<FileActions>())
    , m_alertSources(std::make_unique<AlertSources>(*m_reminders, *m_calendar))
    , m_alerts(std::make_unique<AlertCenter>(*m_alertSources))
    , m_dropSink(std::make_unique<DropSink>(*m_fileActions, *m_later))
    , m_commandHost(std::make_unique<AppCommandHost>(AppCommandHost::Parts{
          .model = m_model.get(),
          .actions = m_actions.get(),
          .agents = m_agents.get(),
          .custom = m_custom.get(),
          .clipboard = m_clipboard.get(),
          .later = m_later.get(),
          .reminders = m_reminders.get(),
          .fileActions = m_fileActions.get(),
          .builder = m_builder.get(),
          .focus = m_focus.get(),
          .notch = [this] { return m_notch.get(); },
      }))
    // The bar lists the running application's stores only: a delegate never launched lists nothing.
    , m_command(std::make_unique<CommandStore>(
          [this]() -> CommandHost* { return m_launched ? m_commandHost.get() : nullptr; }))
    , m_media(std::make_unique<MediaStore>())
    , m_screenshots(std::make_unique<ScreenshotStore>(screenshotOptions(desktop.capture)))
    , m_shotChooser(std::make_unique<ShotFileDialogs>())
    , m_shot(std::make_unique<ShotDocument>(ShotDocument::Options{.chooser = m_shotChooser.get()}))
    , m_editorControls(std::make_unique<EditorControls>(*m_shot))
    , m_editorKeys(std::make_unique<EditorKeys>(*m_shot))
    , m_screenshotsTab(std::make_unique<ScreenshotsTab>(*m_screenshots, Defaults::shared()))
    , m_updates(std::make_unique<UpdateController>())
    , m_live(std::make_unique<LiveActivitySource>())
    , m_geometry(std::make_unique<NotchGeometry>())
    , m_widgetApp(std::make_unique<WidgetApp>(*this))
    , m_opener(std::make_unique<AppNotchOpener>(*this))
    , m_onboarding(std::make_unique<OnboardingSession>(*m_model, m_opener.get()))
    , m_feedbackDesk(std::make_unique<FeedbackDesk>(m_launched, *m_model, *m_custom, *m_agents))
    , m_feedback(std::make_unique<FeedbackState>(*m_feedbackDesk))
    , m_loginItem(std::make_unique<LoginItem>())
    , m_settingsLink(std::make_unique<SettingsLink>(*this))
{
    m_onboarding->setCommand(m_command.get());
    m_onboarding->setLoginItem(m_loginItem.get());
    connect(m_feedback.get(), &FeedbackState::openRequested, this, [this](bool bug) {
        if (m_launched)
            openFeedback(bug);
    });
}

AppDelegate::~AppDelegate() = default;

void AppDelegate::launch()
{
    m_launched = true;
    wireActions();
    Paths::prepare();
    HookScript::install();
    OpenCodePlugin::refreshIfInstalled();
    Paths::writeSkill(SkillContent::markdown());
    Paths::installBrask();
    DesktopEntry::install(Paths::executablePath());
    clearAnswers();
    AudioChime::install(); // the chimes through the audio output the noise uses
    Paths::setAnswerFromNotch(Defaults::shared().get(Settings::answerFromNotch));
    // The notch views and their controller; without an X11 display only the stores run.
    buildNotch();
    wireCallbacks();
    m_reminders->start();
    m_pushes->start();
    m_agents->start();
    m_usage->start();
    m_clipboard->start(); // reads clipboard.json, then follows the copies
    m_media->start();
    m_shelf->start();
    m_sleep = std::make_unique<SleepWatcher>();
    connect(m_sleep.get(), &SleepWatcher::aboutToSleep, m_focus.get(), &FocusStore::systemWillSleep);
    m_system->update(); // one sample for the tab's first showing; more only while it shows
    m_calendar->start();
    m_custom->start();
    // Screenshots are watched only once the user turned them on; shots already there aren't news.
    if (Defaults::shared().get(Settings::screenshotsEnabled)) {
        m_screenshots->reload(false);
        m_screenshots->watch();
    }
    m_alerts->start();
    Diagnostics::launchedAt(); // its first read marks the app's start
    registerHotKeys(); // the toggle key, the Later store's start, then the Later key
    m_tray = std::make_unique<TrayMenu>(*m_actions, m_notch != nullptr);
    m_actions->setHasTray(m_tray->hasTray());
    m_onboarding->setHasTray(m_tray->hasTray());
    if (!Defaults::shared().get(Settings::onboarded))
        showWelcome();
}

void AppDelegate::clearAnswers() { AgentStore::clearAnswers(); }

void AppDelegate::registerStores()
{
    if (!m_panes) {
        m_paneLinks = std::make_unique<PaneLinks>(PaneLinks::Parts{
            .builder = *m_builder,
            .custom = *m_custom,
            .reminders = *m_reminders,
            .removalUi = removalUi(),
            .newWidget = [this] { newWidget(); },
            .notch = [this] { return m_notch.get(); },
            .clipCycler = [this] { return m_clipCycler.get(); },
        });
        m_panes = std::make_unique<SettingsPanes>(SettingsPanes::Parts{
            *m_model, *m_custom, *m_usage, *m_agentSetup, Defaults::shared(), PaneSecrets::keyring(),
            PasteKeyboard::shared(), BrowserTabs::system(), m_paneLinks.get()});
    }
    // Every store a view may read: one left out stops the app here, naming it.
    ViewStores{m_model.get(), m_actions.get(), m_agents.get(), m_agentSetup.get(),
               m_usage.get(), m_clipboard.get(), m_later.get(), m_shelf.get(),
               m_focus.get(), m_tools.get(), m_system.get(), m_calendar.get(),
               m_custom.get(), m_reminders.get(), m_builder.get(), m_fileActions.get(),
               m_alerts.get(), m_command.get(), m_media.get(), m_screenshots.get(),
               m_shot.get(), m_editorControls.get(), m_editorKeys.get(), m_screenshotsTab.get(),
               m_drop.get(), m_live.get(), m_geometry.get(), m_widgetTabs.get(),
               m_onboarding.get(), m_panes.get(), m_feedback.get(), m_settingsLink.get()}
        .provideAll(*m_engine);
}

WidgetEditing::RemovalUi* AppDelegate::removalUi() { return m_widgetApp.get(); }

void AppDelegate::installWidgetTabs()
{
    m_widgetTabs = std::make_unique<WidgetTabSupport>(m_custom.get(), m_widgetApp.get());
}

bool AppDelegate::buildNotch()
{
    m_engine = std::make_unique<QQmlApplicationEngine>();
    // Qt 6.4 doesn't look for modules in the resources by itself; views in subfolders import it.
    m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    m_engine->addImageProvider(QStringLiteral("symbol"), new SymbolImageProvider);
    m_engine->addImageProvider(QStringLiteral("agent"), new AgentImageProvider);
    m_engine->addImageProvider(QStringLiteral("thumb"), new ThumbnailProvider);
    m_engine->addImageProvider(QStringLiteral("shot"), new ShotImageProvider(m_screenshots.get()));
    m_engine->addImageProvider(QStringLiteral("fileicon"), new FileIconProvider);
    m_engine->addImageProvider(QrImageProvider::name, new QrImageProvider(*m_tools));
    m_drop = std::make_unique<DropTarget>(*m_model, m_dropSink.get());
    m_feed = std::make_unique<LiveFeed>(LiveFeed::Stores{*m_model, *m_agents, *m_pushes, *m_reminders, *m_custom,
                                                         *m_builder, *m_media, *m_screenshots, *m_focus},
                                        *m_live);
    installWidgetTabs();
    registerStores();

    const bool layerShell = LayerShellPanel::available();
    if (!X11::available() && !layerShell) {
        Log::line(QStringLiteral("no X11 display and no layer shell: the notch and pointer tracking aren't "
                                 "available on this session; agents, hooks and the tray still run"));
        return false;
    }
    m_engine->load(QUrl(kModule + QStringLiteral("NotchWindow.qml")));
    m_window
        = m_engine->rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(m_engine->rootObjects().first());
    if (!m_window) {
        Log::line(QStringLiteral("couldn't create the notch window"));
        return false;
    }
    m_window->setObjectName(QStringLiteral("notch"));
    m_screens = std::make_unique<QtScreenInfo>();
    if (layerShell) {
        // On Wayland the compositor places the layer surface.
        m_layer = std::make_unique<LayerShellPanel>(m_window);
        m_desktop = std::make_unique<NoDesktopWindows>();
    } else {
        m_desktop = std::make_unique<X11DesktopWindows>();
        m_layer = std::make_unique<NotchWindowLayer>(m_window);
    }
    // A Wayland client knows the pointer only while it is over its own surface; through XWayland
    // the X server's pointer stops where it left the X windows.
    if (layerShell || WaylandSession::current() == WaylandSession::Notch::XWayland)
        m_pointer = std::make_unique<SurfacePointerMonitor>(m_window, [p = m_layer.get()] { return p->frame().topLeft(); });
    else
        m_pointer = std::make_unique<X11PointerMonitor>();
    m_notchHost = std::make_unique<NotchHost>(m_window, *m_feed);
    m_notch = std::make_unique<NotchWindowController>(*m_model, *m_layer, *m_screens, *m_pointer, *m_desktop,
                                                      m_notchHost.get());
    connect(m_notch.get(), &NotchWindowController::opened, this, [this] {
        if (m_model->tab() == NotchTab(NotchTab::Kind::Agents))
            m_agents->markSeen();
        // A build going on, or a result not seen yet, is what the notch was opened for.
        if (m_builder->phase().kind == WidgetBuilder::Phase::Kind::running || m_builder->unseen())
            m_builder->setIsOpen(true);
    });
    // What the closed panel's content left behind.
    connect(m_notch.get(), &NotchWindowController::contentReleasable, this, [this] { giveBackMemory(m_window); });
    m_peek = std::make_unique<NotchPeek>(*m_model, *m_notch);
    const auto liveShowing = [this] { m_notch->setLiveShowing(m_live->live().has_value()); };
    connect(m_live.get(), &LiveActivitySource::currentChanged, m_notch.get(), liveShowing);
    liveShowing();
    wireOpenNotch();
    return true;
}

void AppDelegate::wireCallbacks()
{
    // Set before the agent store starts, so no event read at start is missed.
    connect(m_agents.get(), &AgentStore::sessionNeedsUser, this, [this](const AgentSession&) { agentNeedsUser(); });
    connect(m_agents.get(), &AgentStore::pushReceived, this, [this](const QJsonObject& payload, const QDateTime& at) { m_pushes->apply(payload, at); });
    connect(m_agents.get(), &AgentStore::remindRequested, this, [this](const QJsonObject& payload) { remindFromCLI(payload); });
    connect(m_reminders.get(), &RemindersStore::openRequested, this, [](const QUrl& url) { QDesktopServices::openUrl(url); });
    m_agents->connectSystem(std::make_shared<AppWindows>());
    // A capture closes the notch before it starts, and opens the editor on the new file.
    connect(m_screenshots.get(), &ScreenshotStore::collapseRequested, this, [this] {
        if (m_notch)
            m_notch->collapse();
    });
    connect(m_screenshots.get(), &ScreenshotStore::editorRequested, this,
            [this](const QString& file) { openEditor(file); });
    connect(m_editorControls.get(), &EditorControls::copiedForClose, m_model.get(), [this] {
        m_model->flash(QStringLiteral("doc.on.clipboard.fill"), QStringLiteral("Copied"), QStringLiteral("Image"), 2);
    });
    connect(m_screenshotsTab.get(), &ScreenshotsTab::editorRequested, this, [this](const QString& file) {
        openEditor(file.isEmpty() ? std::nullopt : std::optional<QString>(file));
    });
    connect(m_agents.get(), &AgentStore::cmuxDenied, m_model.get(), [this] {
        m_model->flash(QStringLiteral("lock.fill"), QStringLiteral("cmux"), QStringLiteral("Can’t pick tab"), 4);
    });
}

// `brask remind`: the reminder is added and answered in tmp/remind-result.json, then flashed.
void AppDelegate::remindFromCLI(const QJsonObject& payload)
{
    const auto outcome = RemindRequest::answer(*m_reminders, payload);
    if (!outcome)
        return;
    if (outcome->ok)
        m_model->flash(QStringLiteral("checklist"), QStringLiteral("Reminder"), QStringLiteral("Added"), 2.5);
    else
        m_model->flash(QStringLiteral("exclamationmark.triangle.fill"), QStringLiteral("Reminders"),
                       QStringLiteral("Not added"), 2.5);
}

void AppDelegate::agentNeedsUser()
{
    if (Defaults::shared().get(Settings::approvalSound))
        SystemSound::play(QStringLiteral("Tink"));
    if (Defaults::shared().get(Settings::peekOnApproval) && m_peek)
        m_peek->peek();
}

void AppDelegate::expandFromTap()
{
    if (m_notch && !m_model->expanded())
        m_notch->expandFromTap();
}

void AppDelegate::openSettings(const std::optional<QString>& page)
{
    if (m_notch)
        m_notch->collapse();
    if (page)
        Defaults::shared().set(Settings::settingsPage, *page);
    showWindow(AppWindow::Settings);
}

void AppDelegate::newWidget()
{
    m_builder->openNew();
    if (m_notch)
        m_notch->expand(std::nullopt, true, true);
}

void AppDelegate::openFeedback(bool bug)
{
    if (m_notch)
        m_notch->collapse();
    m_feedback->setKind(bug ? FeedbackState::Kind::Bug : FeedbackState::Kind::Feedback);
    showWindow(AppWindow::Feedback);
}

void AppDelegate::showWelcome()
{
    if (m_notch)
        m_notch->collapse();
    showWindow(AppWindow::Welcome);
}

void AppDelegate::openEditor(const std::optional<QString>& file)
{
    if (m_notch)
        m_notch->collapse();
    m_screenshots->clearFresh();
    const auto image = file ? FileOps::loadImage(*file) : fail({});
    if (image)
        m_shot->load(*image, QUrl::fromLocalFile(*file));
    else
        m_shot->reopen(); // the picture a closed editor let go, read back from its file
    showWindow(AppWindow::Editor);
}

void AppDelegate::showWindow(AppWindow window)
{
    SettingsOpener::open(QString::fromLatin1(appWindowView(window).id), [this, window](const QString&) {
        openWindow(window);
    });
}

// A closed editor keeps only its edit: the document lets go of its picture, history and kept
// pictures, and once the window is gone, of what the window's views left behind.
void AppDelegate::releaseWithEditor(QWindow* window)
{
    QObject::connect(window, &QWindow::visibleChanged, this, [this](bool visible) {
        if (!visible)
            m_shot->release();
    });
    QObject::connect(window, &QObject::destroyed, this, [this] {
        QTimer::singleShot(0, this, [this] {
            if (m_engine)
                giveBackMemory();
        });
    });
}

void AppDelegate::giveBackMemory(QQuickWindow* window)
{
    m_engine->collectGarbage();
    m_engine->trimComponentCache();
    if (window)
        window->releaseResources();
    ::malloc_trim(0);
}

void AppDelegate::openWindow(AppWindow which)
{
    if (!m_engine)
        return; // not launched (a command or a test): there is no screen to open it on
    const AppWindowView& view = appWindowView(which);
    const QString id = QString::fromLatin1(view.id);
    QQmlComponent component(m_engine.get(), QUrl(kModule + QString::fromLatin1(view.file)));
    QObject* object = component.create();
    auto* window = qobject_cast<QWindow*>(object);
    if (!window) {
        Log::line(QStringLiteral("couldn't open the %1 window: %2").arg(id, component.errorString().trimmed()));
        delete object;
        return;
    }
    window->setObjectName(id);
    QObject::connect(window, &QWindow::visibleChanged, window, [window](bool visible) {
        if (!visible)
            window->deleteLater();
    });
    if (which == AppWindow::Editor)
        releaseWithEditor(window);
    WindowPlacement::placeInside(window);
    window->show();
    window->requestActivate();
}
