#include "App/AppDelegate.h"

#include "Actions/FileActions.h"
#include "Agents/AgentStore.h"
#include "Agents/AgentSetup.h"
#include "Agents/Hooks/HookScript.h"
#include "Agents/Hooks/OpenCodePlugin.h"
#include "Agents/FocusRunner.h"
#include "Platform/AppWindows.h"
#include "App/DesktopEntry.h"
#include "App/LiveFeed.h"
#include "App/SettingsOpener.h"
#include "App/TrayMenu.h"
#include "App/UpdateController.h"
#include "CLI/SkillContent.h"
#include "Command/CommandStore.h"
#include "Custom/CustomWidgetStore.h"
#include "Custom/WidgetBuilder.h"
#include "Custom/WidgetEditing.h"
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
#include "Platform/NotchWindowLayer.h"
#include "Platform/PlatformInfo.h"
#include "Platform/ScreenInfo.h"
#include "Platform/SystemSound.h"
#include "Platform/X11.h"
#include "Platform/X11Ewmh.h"
#include "Platform/X11PointerMonitor.h"
#include "Support/Defaults.h"
#include "Support/UserSettings.h"
#include "Support/Log.h"
#include "Support/Paths.h"
#include "Usage/UsageStore.h"
#include "Views/ViewSingletons.h"
#include "Views/Widgets/WidgetTabSupport.h"
#include "Widgets/CalendarStore.h"
#include "Widgets/ClipboardStore.h"
#include "Widgets/LaterStore.h"
#include "Widgets/PushStore.h"
#include "Widgets/RemindRequest.h"
#include "Widgets/RemindersStore.h"
#include "Widgets/ShelfStore.h"
#include "Widgets/SystemStore.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <malloc.h>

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

namespace {

const QString kModule = QStringLiteral("qrc:/qt/qml/Halvane/");

} // namespace

AppDelegate::AppDelegate()
    : m_actions(std::make_unique<AppActions>())
    , m_model(std::make_unique<NotchModel>())
    , m_agents(std::make_unique<AgentStore>())
    , m_agentSetup(std::make_unique<AgentSetup>())
    , m_usage(std::make_unique<UsageStore>())
    , m_clipboard(std::make_unique<ClipboardStore>([] { return FrontApplication::name(); }))
    , m_shelf(std::make_unique<ShelfStore>())
    , m_system(std::make_unique<SystemStore>())
    , m_calendar(std::make_unique<CalendarStore>())
    , m_custom(std::make_unique<CustomWidgetStore>())
    , m_pushes(std::make_unique<PushStore>())
    , m_later(std::make_unique<LaterStore>())
    , m_reminders(std::make_unique<RemindersStore>())
    , m_builder(std::make_unique<WidgetBuilder>())
    , m_fileActions(std::make_unique<FileActions>())
    , m_alerts(std::make_unique<AlertCenter>())
    , m_command(std::make_unique<CommandStore>())
    , m_updates(std::make_unique<UpdateController>())
    , m_live(std::make_unique<LiveActivitySource>())
    , m_geometry(std::make_unique<NotchGeometry>())
    , m_widgetApp(std::make_unique<WidgetApp>(*this))
{
}

AppDelegate::~AppDelegate() = default;

void AppDelegate::launch()
{
    registerDefaults();
    wireActions();
    Paths::prepare();
    HookScript::install();
    OpenCodePlugin::refreshIfInstalled();
    Paths::writeSkill(SkillContent::markdown());
    Paths::installBrask();
    DesktopEntry::install(Paths::executablePath());
    clearAnswers();
    Paths::setAnswerFromNotch(Defaults::shared().boolValue(QStringLiteral("answerFromNotch"), true));
    // The notch views and their controller; without an X11 display only the stores run.
    buildNotch();
    wireCallbacks();
    wireBuilder();
    m_reminders->start();
    m_pushes->start();
    m_agents->start();
    m_usage->start();
    m_clipboard->start(); // reads clipboard.json, then polls every 0.6 s
    m_shelf->start();
    m_system->start();
    m_calendar->start();
    m_custom->start();
    wireAlerts();
    m_alerts->start();
    registerHotKeys(); // the toggle key, the Later store's start, then the Later key
    m_tray = std::make_unique<TrayMenu>(*m_actions);
    m_actions->setHasTray(m_tray->hasTray());
    if (!Defaults::shared().boolValue(QStringLiteral("onboarded"), false))
        showWelcome();
}

void AppDelegate::registerDefaults() { UserSettings::registerDefaults(Defaults::shared()); }

void AppDelegate::clearAnswers() { AgentStore::clearAnswers(); }

void AppDelegate::registerStores()
{
    using ViewSingletons::provide;
    provide(*m_engine, m_model.get());
    provide(*m_engine, m_agents.get());
    provide(*m_engine, m_agentSetup.get());
    provide(*m_engine, m_usage.get());
    provide(*m_engine, m_custom.get());
    provide(*m_engine, m_reminders.get());
    provide(*m_engine, m_builder.get());
    provide(*m_engine, m_fileActions.get());
    provide(*m_engine, m_alerts.get());
    provide(*m_engine, m_command.get());
    provide(*m_engine, m_drop.get());
    provide(*m_engine, m_live.get());
    provide(*m_engine, m_geometry.get());
    provide(*m_engine, m_widgetTabs.get());
    provide(*m_engine, m_calendar.get());
    provide(*m_engine, m_system.get());
    ViewSingletons::provideNamed(*m_engine, QStringLiteral("App"), m_actions.get());
    static const bool enumsKnown = [] {
        qmlRegisterUncreatableMetaObject(AppActions::staticMetaObject, "Halvane", 1, 0, "AppAction",
                                         QStringLiteral("the app actions are only named"));
        return true;
    }();
    Q_UNUSED(enumsKnown)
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
    m_drop = std::make_unique<DropTarget>(*m_model);
    m_feed = std::make_unique<LiveFeed>(
        LiveFeed::Stores { *m_model, *m_agents, *m_pushes, *m_reminders, *m_custom, *m_builder }, *m_live);
    installWidgetTabs();
    registerStores();

    if (!X11::available()) {
        Log::line(QStringLiteral("no X11 display: the notch, pointer tracking and global hot keys aren't "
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
    m_pointer = std::make_unique<X11PointerMonitor>();
    m_desktop = std::make_unique<X11DesktopWindows>();
    m_layer = std::make_unique<NotchWindowLayer>(m_window);
    m_notch = std::make_unique<NotchWindowController>(*m_model, *m_layer, *m_screens, *m_pointer, *m_desktop);
    m_notch->ownWindowAt = [window = m_window](QPoint at) {
        for (QWindow* w : QGuiApplication::topLevelWindows())
            if (w != window && w->isVisible() && w->geometry().contains(at))
                return true;
        return false;
    };
    m_notch->dragHoldsFiles = LiveFeed::dragFilesWatcher(m_window);
    m_notch->preferredTab = [this] { return LiveActivities::preferredTab(m_feed->inputs()); };
    m_notch->onExpand = [this] {
        if (m_model->tab() == NotchTab(NotchTab::Kind::Agents))
            m_agents->markSeen();
        // A build going on, or a result not seen yet, is what the notch was opened for.
        if (m_builder->phase().kind == WidgetBuilder::Phase::Kind::running || m_builder->unseen())
            m_builder->setIsOpen(true);
    };
    // What the closed panel's content left behind: its script objects, compiled views no
    // longer in use, unreferenced images, and the heap pages all of them freed.
    m_notch->releaseContent = [this] {
        m_engine->collectGarbage();
        m_engine->trimComponentCache();
        m_window->releaseResources();
        ::malloc_trim(0);
    };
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
    m_agents->onNeedsUser = [this](const AgentSession&) { agentNeedsUser(); };
    m_agents->onPush = [this](const QJsonObject& payload, const QDateTime& at) { m_pushes->apply(payload, at); };
    m_agents->onRemind = [this](const QJsonObject& payload) { remindFromCLI(payload); };
    m_agents->connectSystem(std::make_shared<AppWindows>());
    connect(m_agents.get(), &AgentStore::cmuxDenied, m_model.get(), [this] {
        m_model->flash(QStringLiteral("lock.fill"), QStringLiteral("cmux"), QStringLiteral("Can’t pick tab"), 4);
    });
}

void AppDelegate::wireBuilder()
{
    WidgetBuilder::Host host;
    host.store = m_custom.get();
    host.flash = [this](const QString& icon, const QString& text, const QString& detail, double seconds) {
        m_model->flash(icon, text, detail, seconds);
    };
    host.notchExpanded = [this] { return m_model->expanded(); };
    host.collapseNotch = [this] {
        if (m_notch)
            m_notch->collapse();
    };
    host.prepareTools = [] {
        Paths::writeSkill(SkillContent::markdown());
        Paths::installBrask();
    };
    host.unhideTab = [this](const QString& key) { m_model->setHiddenKey(key, false); };
    host.selectTab = [this](const QString& key) { m_model->selectKey(key); };
    host.keepNotchOpen = [this] { m_model->setOpenedByHotkey(true); };
    m_builder->setHost(host);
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
    if (Defaults::shared().boolValue(QStringLiteral("approvalSound"), true))
        SystemSound::play(QStringLiteral("Tink"));
    if (Defaults::shared().boolValue(QStringLiteral("peekOnApproval"), true) && m_peek)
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
        Defaults::shared().setValue(QStringLiteral("settingsPage"), *page);
    showWindow(QStringLiteral("settings"));
}

void AppDelegate::newWidget()
{
    m_builder->openNew();
    if (m_notch)
        m_notch->expand(std::nullopt, true, true);
}

void AppDelegate::openFeedback(bool bug)
{
    m_actions->setFeedbackKind(bug ? AppActions::FeedbackKind::Bug : AppActions::FeedbackKind::Feedback);
    if (m_notch)
        m_notch->collapse();
    showWindow(QStringLiteral("feedback"));
}

void AppDelegate::showWelcome()
{
    if (m_notch)
        m_notch->collapse();
    showWindow(QStringLiteral("welcome"));
}

void AppDelegate::showWindow(const QString& id)
{
    SettingsOpener::open(id, [this](const QString& which) { openWindow(which); });
}

void AppDelegate::openWindow(const QString& id)
{
    // Each window is a QML file of the module named after its id ("settings" → SettingsWindow.qml).
    const QString file = id.left(1).toUpper() + id.mid(1) + QStringLiteral("Window.qml");
    if (!QFile::exists(QStringLiteral(":/qt/qml/Halvane/") + file)) {
        Log::limited(QStringLiteral("window-") + id, QStringLiteral("no %1 window in this build").arg(id));
        return;
    }
    QQmlComponent component(m_engine.get(), QUrl(kModule + file));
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
    window->show();
    window->requestActivate();
}
