#include "App/AppDelegate.h"

#include "Actions/FileOps.h"
#include "Agents/AgentStore.h"
#include "Agents/Hooks/HookScript.h"
#include "Agents/Hooks/OpenCodePlugin.h"
#include "Platform/Apps/AppWindows.h"
#include "App/DesktopEntry.h"
#include "App/ClipCyclerLinks.h"
#include "App/CopiedAsWritten.h"
#include "App/LiveFeed.h"
#include "Notch/HotKey.h"
#include "Notch/NotchInput.h"
#include "App/SettingsOpener.h"
#include "App/TrayMenu.h"
#include "App/UpdateController.h"
#include "App/WindowPlacement.h"
#include "Support/SkillContent.h"
#include "Custom/CustomWidgetStore.h"
#include "Custom/WidgetBuilder.h"
#include "Editor/ScreenshotStore.h"
#include "Editor/ShotDocument.h"
#include "Editor/EditorControls.h"
#include "Editor/ScreenshotsTab.h"
#include "Notch/LiveActivitySource.h"
#include "Notch/NotchModel.h"
#include "Notch/NotchPeek.h"
#include "Notch/NotchTabKind.h"
#include "Notch/NotchWindowController.h"
#include "Notch/SymbolImageProvider.h"
#include "Views/AgentImageProvider.h"
#include "Views/ScenePopups.h"
#include "Platform/Clipboard/FrontApplication.h"
#include "Platform/Panel/NotchSurface.h"
#include "Platform/Panel/ScreenInfo.h"
#include "Platform/Media/SystemSound.h"
#include "Support/Defaults.h"
#include "Support/HeapTrim.h"
#include "Support/Settings/AgentSettings.h"
#include "Support/Settings/AppSettings.h"
#include "Support/Settings/OnboardingSettings.h"
#include "Support/Log.h"
#include "Support/Paths.h"
#include "Views/Actions/ThumbnailProvider.h"
#include "Views/Editor/ShotImageProvider.h"
#include "Widgets/PushStore.h"
#include "Widgets/RemindRequest.h"
#include "Widgets/RemindersStore.h"
#include "Views/Tools/QrImageProvider.h"
#include "Widgets/QuickToolsStore.h"
#include "Widgets/ToolEngines/AudioChime.h"

#include <QDesktopServices>
#include "Onboarding/OnboardingSession.h"
#include "Onboarding/Diagnostics.h"
#include "Onboarding/FeedbackState.h"
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QTimer>

// What the notch's controller asks of the running app: the tab its live activities prefer, the
// drag over the notch window, its menus, and the app's other windows.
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
    bool popupOpen() override { return ScenePopups::anyOpen(m_window); }

private:
    QPointer<QQuickWindow> m_window;
    LiveFeed& m_feed;
    std::function<bool()> m_dragFiles;
};

namespace {

const QString kModule = QStringLiteral("qrc:/qt/qml/Halvane/");

} // namespace

AppDelegate::AppDelegate(const Desktop& desktop)
    : m_stores(std::make_unique<AppStores>(*this, desktop))
{
    connect(&store<FeedbackState>(), &FeedbackState::openRequested, this, [this](bool bug) {
        if (m_launched)
            openFeedback(bug);
    });
}

AppDelegate::~AppDelegate() = default;

void AppDelegate::launch()
{
    m_launched = true;
    new CopiedAsWritten(this); // a selection of a shown command is copied as the agent wrote it
    wireActions();
    Paths::prepare();
    HookScript::install();
    OpenCodePlugin::refreshIfInstalled();
    Paths::writeSkill(SkillContent::markdown());
    Paths::installBrask();
    DesktopEntry::install(Paths::executablePath());
    AgentStore::clearAnswers();
    AudioChime::install(); // the chimes through the audio output the noise uses
    // The hook script reads the marker file, not the settings: it follows whoever wrote them.
    Defaults& defaults = store<Defaults>();
    const auto answerMarker = [&defaults] { Paths::setAnswerFromNotch(defaults.get(Settings::answerFromNotch)); };
    defaults.follow(Settings::answerFromNotch, this, answerMarker);
    answerMarker();
    // The notch views and their controller; where the session has nowhere to show the notch, only
    // the stores run.
    buildNotch();
    wireCallbacks();
    m_stores->start(); // in the store table's order
    Diagnostics::launchedAt(); // its first read marks the app's start
    registerHotKeys(); // the toggle key, the Later store's start, then the Later key
    m_tray = std::make_unique<TrayMenu>(store<AppActions>(), m_notch != nullptr, m_hotKey && m_hotKey->registered());
    store<AppActions>().setHasTray(m_tray->hasTray());
    store<OnboardingSession>().setHasTray(m_tray->hasTray());
    if (!defaults.get(Settings::onboarded))
        showWelcome();
}

bool AppDelegate::buildNotch()
{
    m_engine = std::make_unique<QQmlApplicationEngine>();
    // Qt 6.4 doesn't look for modules in the resources by itself; views in subfolders import it.
    m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    m_engine->addImageProvider(QStringLiteral("symbol"), new SymbolImageProvider);
    m_engine->addImageProvider(QStringLiteral("agent"), new AgentImageProvider);
    m_engine->addImageProvider(QStringLiteral("thumb"), new ThumbnailProvider);
    m_engine->addImageProvider(QStringLiteral("shot"), new ShotImageProvider(&store<ScreenshotStore>()));
    m_engine->addImageProvider(QStringLiteral("fileicon"), new FileIconProvider);
    m_engine->addImageProvider(QrImageProvider::name, new QrImageProvider(store<QuickToolsStore>()));
    m_stores->makeLaunched();
    // Every store a view may read: one left out stops the app here, naming it.
    m_stores->views().provideAll(*m_engine);

    if (!NotchSurface::available())
        return false;
    m_engine->load(QUrl(kModule + QStringLiteral("NotchWindow.qml")));
    m_window
        = m_engine->rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(m_engine->rootObjects().first());
    if (!m_window) {
        Log::line(QStringLiteral("couldn't create the notch window"));
        return false;
    }
    m_window->setObjectName(QStringLiteral("notch"));
    m_screens = std::make_unique<QtScreenInfo>();
    NotchSurface::Parts surface = NotchSurface::make(m_window);
    m_layer = std::move(surface.panel);
    m_desktop = std::move(surface.desktop);
    m_pointer = std::move(surface.pointer);
    m_notchHost = std::make_unique<NotchHost>(m_window, store<LiveFeed>());
    m_notch = std::make_unique<NotchWindowController>(store<NotchModel>(), store<Defaults>(), *m_layer, *m_screens,
                                                      *m_pointer, *m_desktop, m_notchHost.get());
    connect(m_notch.get(), &NotchWindowController::opened, this, [this] {
        if (store<NotchModel>().tab() == NotchTab(NotchTab::Kind::Agents))
            store<AgentStore>().markSeen();
        // A build going on, or a result not seen yet, is what the notch was opened for.
        if (store<WidgetBuilder>().phase().kind == WidgetBuilder::Phase::Kind::running || store<WidgetBuilder>().unseen())
            store<WidgetBuilder>().setIsOpen(true);
    });
    // What the closed panel's content left behind.
    connect(m_notch.get(), &NotchWindowController::contentReleasable, this, [this] { giveBackMemory(m_window); });
    m_peek = std::make_unique<NotchPeek>(store<NotchModel>(), *m_notch);
    const auto liveShowing = [this] { m_notch->setLiveShowing(store<LiveActivitySource>().live().has_value()); };
    connect(&store<LiveActivitySource>(), &LiveActivitySource::currentChanged, m_notch.get(), liveShowing);
    liveShowing();
    wireOpenNotch();
    return true;
}

void AppDelegate::wireCallbacks()
{
    // Set before the agent store starts, so no event read at start is missed.
    connect(&store<AgentStore>(), &AgentStore::sessionNeedsUser, this, [this](const AgentSession&) { agentNeedsUser(); });
    connect(&store<AgentStore>(), &AgentStore::pushReceived, this, [this](const QJsonObject& payload, const QDateTime& at) { store<PushStore>().apply(payload, at); });
    connect(&store<AgentStore>(), &AgentStore::remindRequested, this, [this](const QJsonObject& payload) { remindFromCLI(payload); });
    connect(&store<RemindersStore>(), &RemindersStore::openRequested, this, [](const QUrl& url) { QDesktopServices::openUrl(url); });
    store<AgentStore>().connectSystem(std::make_shared<AppWindows>());
    // A capture closes the notch before it starts, and opens the editor on the new file.
    connect(&store<ScreenshotStore>(), &ScreenshotStore::collapseRequested, this, [this] {
        if (m_notch)
            m_notch->collapse();
    });
    connect(&store<ScreenshotStore>(), &ScreenshotStore::editorRequested, this,
            [this](const QString& file) { openEditor(file); });
    connect(&store<ScreenshotStore>(), &ScreenshotStore::captureUnavailable, &store<NotchModel>(), [this](const QString& hint) {
        store<NotchModel>().flash(QStringLiteral("exclamationmark.triangle.fill"), QStringLiteral("Can’t capture"), hint,
                                  QuickToolsStore::unavailableSeconds);
    });
    connect(&store<EditorControls>(), &EditorControls::copiedForClose, &store<NotchModel>(), [this] {
        store<NotchModel>().flash(QStringLiteral("doc.on.clipboard.fill"), QStringLiteral("Copied"), QStringLiteral("Image"), 2);
    });
    connect(&store<ScreenshotsTab>(), &ScreenshotsTab::editorRequested, this, [this](const QString& file) {
        openEditor(file.isEmpty() ? std::nullopt : std::optional<QString>(file));
    });
    connect(&store<AgentStore>(), &AgentStore::cmuxDenied, &store<NotchModel>(), [this] {
        store<NotchModel>().flash(QStringLiteral("lock.fill"), QStringLiteral("cmux"), QStringLiteral("Can’t pick tab"), 4);
    });
}

// `brask remind`: the reminder is added and answered in tmp/remind-result.json, then flashed.
void AppDelegate::remindFromCLI(const QJsonObject& payload)
{
    const auto outcome = RemindRequest::answer(store<RemindersStore>(), payload);
    if (!outcome)
        return;
    if (outcome->ok)
        store<NotchModel>().flash(QStringLiteral("checklist"), QStringLiteral("Reminder"), QStringLiteral("Added"), 2.5);
    else
        store<NotchModel>().flash(QStringLiteral("exclamationmark.triangle.fill"), QStringLiteral("Reminders"),
                                  QStringLiteral("Not added"), 2.5);
}

void AppDelegate::agentNeedsUser()
{
    if (store<Defaults>().get(Settings::approvalSound))
        SystemSound::play(QStringLiteral("Tink"));
    if (store<Defaults>().get(Settings::peekOnApproval) && m_peek)
        m_peek->peek();
}

void AppDelegate::expandFromTap()
{
    if (m_notch && !store<NotchModel>().expanded())
        m_notch->expandFromTap();
}

void AppDelegate::openSettings(const std::optional<QString>& page)
{
    if (m_notch)
        m_notch->collapse();
    if (page)
        store<Defaults>().set(Settings::settingsPage, *page);
    showWindow(AppWindow::Settings);
}

void AppDelegate::newWidget()
{
    store<WidgetBuilder>().openNew();
    if (m_notch)
        m_notch->expand(std::nullopt, true, true);
}

void AppDelegate::openFeedback(bool bug)
{
    if (m_notch)
        m_notch->collapse();
    store<FeedbackState>().setKind(bug ? FeedbackState::Kind::Bug : FeedbackState::Kind::Feedback);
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
    store<ScreenshotStore>().clearFresh();
    const auto image = file ? FileOps::loadImage(*file) : fail({});
    if (image)
        store<ShotDocument>().load(*image, QUrl::fromLocalFile(*file));
    else
        store<ShotDocument>().reopen(); // the picture a closed editor let go, read back from its file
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
            store<ShotDocument>().release();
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
    // What the collection found unreachable goes by deferred deletion, the components the views
    // made among it, each holding its file's compiled type: they go first, so the trim finds those
    // types unused.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_engine->trimComponentCache();
    if (window)
        window->releaseResources();
    HeapTrim::now();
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
    WindowPlacement::followCompositorSize(window);
    WindowPlacement::placeInside(window);
    window->show();
    window->requestActivate();
}
