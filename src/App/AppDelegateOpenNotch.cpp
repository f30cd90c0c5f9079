// The ways into the running app that don't go through the notch itself (links of the "halvane"
// scheme, the global hot keys), and the wiring of the open notch's keys, drops, menus and banners.
#include "App/AppDelegate.h"

#include "App/ClipCyclerLinks.h"
#include "Platform/Keys/DesktopShortcut.h"
#include "Platform/GlobalKeys.h"
#include "Platform/PasteKeyboard.h"
#include "Support/Defaults.h"
#include "Support/Log.h"
#include "Support/Settings/ClipboardSettings.h"

#include "Actions/FileActions.h"
#include "Agents/AgentStore.h"
#include "App/SettingsOpener.h"
#include "App/TrayMenu.h"
#include "App/UpdateController.h"
#include "Command/CommandStore.h"
#include "Custom/CustomWidget.h"
#include "Custom/CustomWidgetStore.h"
#include "Custom/WidgetBuilder.h"
#include "Custom/WidgetEditing.h"
#include "Editor/ScreenshotStore.h"
#include "Notch/AlertCenter.h"
#include "Notch/DropTarget.h"
#include "Notch/HotKey.h"
#include "Notch/NotchInput.h"
#include "Notch/NotchModel.h"
#include "Notch/NotchTabKind.h"
#include "Notch/NotchUrl.h"
#include "Notch/NotchWindowController.h"
#include "Platform/Files/FileManager.h"
#include "Support/Paths.h"
#include "Widgets/CalendarStore.h"
#include "Widgets/FocusStore.h"
#include "Widgets/LaterStore.h"
#include "Widgets/QuickToolsStore.h"
#include "Widgets/RemindersStore.h"
#include "Widgets/ShelfStore.h"
#include "Widgets/SystemStore.h"

#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QJsonObject>
#include <QQuickWindow>

#include <X11/keysym.h>

namespace {

const Qt::KeyboardModifiers kCtrlAlt = Qt::ControlModifier | Qt::AltModifier;

} // namespace

void AppDelegate::openUrls(const QList<QUrl>& urls)
{
    for (const QUrl& url : urls)
        openUrl(url);
}

void AppDelegate::openUrl(const QUrl& url)
{
    const NotchUrl parsed = NotchUrl::parse(url);
    if (!parsed.action)
        return;
    switch (*parsed.action) {
    case AppActions::AppAction::Jump: {
        QList<std::optional<qint32>> pids;
        for (const AgentSession& session : store<AgentStore>().sessions())
            pids << session.pid;
        const auto index = NotchUrl::jumpIndex(pids, parsed.pid);
        if (!index)
            return;
        const AgentSession session = store<AgentStore>().sessions().at(*index);
        if (m_notch)
            m_notch->collapse();
        store<AgentStore>().jump(session);
        return;
    }
    case AppActions::AppAction::Open:
        if (m_notch)
            m_notch->expand(parsed.tab, true);
        return;
    default:
        perform(*parsed.action);
        return;
    }
}

void AppDelegate::toggleNotch()
{
    if (!m_notch)
        return;
    if (store<NotchModel>().expanded())
        m_notch->collapse();
    else
        m_notch->expand(std::nullopt, true);
}

void AppDelegate::laterHotkey()
{
    // No browser's tabs can be read on Linux, so the key always opens Later ready for typing.
    store<NotchModel>().setFocusLaterInput(true);
    if (m_notch)
        m_notch->expand(NotchTab(NotchTab::Kind::Later), true);
}

void AppDelegate::registerHotKeys()
{
    // Ctrl+Alt+L is the lock key of some desktops: a refusal is logged by HotKey.
    m_hotKey = std::make_unique<HotKey>(
        XK_space, kCtrlAlt, [this] { toggleNotch(); }, QStringLiteral("Open or close the notch"));
    store<LaterStore>().start();
    m_laterHotKey = std::make_unique<HotKey>(
        XK_l, kCtrlAlt, [this] { laterHotkey(); }, QStringLiteral("Save to Later"));
    store<LaterStore>().setKeyHeld(m_laterHotKey->registered());
    // The views name a key only while it is held (the settings, the welcome's pages).
    store<NotchModel>().setHeldKeys(m_hotKey->registered(), m_laterHotKey->registered());
    m_clipLinks = std::make_unique<ClipCyclerLinks>(store<ClipboardStore>(), m_notch.get());
    Defaults& defaults = store<Defaults>();
    m_clipCycler = std::make_unique<ClipCycler>(*m_clipLinks, store<NotchModel>(), *m_clipLinks,
                                                PasteKeyboard::shared(defaults), GlobalKeys::shared());
    // The switch in the settings, another tool or a hand edit: whoever wrote it last.
    const auto cycleSetting = [this, &defaults] { m_clipCycler->setEnabled(defaults.get(Settings::clipCycleEnabled)); };
    defaults.follow(Settings::clipCycleEnabled, m_clipCycler.get(), cycleSetting);
    cycleSetting();
    // An X11 grab through XWayland fires only while an X window has focus, and a Wayland client
    // can grab nothing: the desktop binds the keys there, through its shortcuts portal (which
    // logs what it bound) or in its own settings. With no display at all there is neither a notch
    // nor a key to bind, which the log has already said.
    if (DesktopShortcut::userBindsKeys())
        Log::line(QStringLiteral("on Wayland the desktop owns global keys: bind a key to `%1` in its shortcut "
                                 "settings (Settings › General shows how)")
                      .arg(DesktopShortcut::toggleCommand()));
}

void AppDelegate::wireOpenNotch()
{
    m_input = std::make_unique<NotchInput>(store<NotchModel>(), *m_notch, [this]() -> CommandBar* { return &store<CommandStore>(); });
    m_input->setPanel(m_window);
    qApp->installEventFilter(m_input.get());

    // Closing the notch closes the command bar, so the next opening shows the tabs.
    connect(&store<NotchModel>(), &NotchModel::modeChanged, this, [this] {
        if (!store<NotchModel>().expanded())
            store<CommandStore>().close();
    });

    // The system's figures are sampled only while their tab shows.
    const auto systemShown = [this] {
        store<SystemStore>().setShown(store<NotchModel>().expanded() && store<NotchModel>().tab() == NotchTab(NotchTab::Kind::System));
    };
    connect(&store<NotchModel>(), &NotchModel::modeChanged, &store<SystemStore>(), systemShown);
    connect(&store<NotchModel>(), &NotchModel::tabChanged, &store<SystemStore>(), systemShown);

    store<DropTarget>().watch(m_window);
    connect(&store<NotchModel>(), &NotchModel::modeChanged, &store<DropTarget>(), [this] {
        if (store<NotchModel>().expanded())
            store<DropTarget>().reset();
    });
    // The shelf action of a drop: the files join the shelf, which shows.
    connect(&store<FileActions>(), &FileActions::shelveRequested, this, [this](const QStringList& files) {
        QList<QUrl> urls;
        for (const QString& f : files)
            urls << QUrl::fromLocalFile(f);
        store<ShelfStore>().add(urls);
        store<NotchModel>().select(NotchTab::Kind::Shelf);
    });
    // A drop that opens the action panel gives the panel the keyboard, so Return runs the job and
    // Escape closes it; the keyboard goes back when the panel closes.
    connect(&store<DropTarget>(), &DropTarget::received, this, [this] {
        if (store<FileActions>().hasJob())
            m_notch->takeKeyboard();
    });
    connect(&store<FileActions>(), &FileActions::jobChanged, this, [this] {
        if (!store<FileActions>().hasJob())
            m_notch->giveKeyboardBack();
    });
    connect(&store<FileActions>(), &FileActions::notice, &store<NotchModel>(), &NotchModel::flash);
    // A clipboard history that can't be saved says so beside the notch, where the copy was made.
    connect(&store<ClipboardStore>(), &ClipboardStore::notice, this, [this](const QString& sentence) {
        store<NotchModel>().flash(QStringLiteral("exclamationmark.triangle.fill"), QStringLiteral("Clipboard"), sentence, 6);
    });
    connect(&store<FileActions>(), &FileActions::laterRequested, this,
            [this](const QString& text, const QString& source) { store<LaterStore>().add(text, source); });
    connect(&store<FileActions>(), &FileActions::editRequested, this, [this](const QString& file) { openEditor(file); });
}

void AppDelegate::wireActions()
{
    connect(&store<AppActions>(), &AppActions::triggered, this,
            [this](AppActions::AppAction action, const QString& tabKey) { perform(action, tabKey); });
    connect(&store<AppActions>(), &AppActions::expandFromTapRequested, this, &AppDelegate::expandFromTap);
    connect(&store<AppActions>(), &AppActions::settingsPageRequested, this,
            [this](const QString& page) { openSettings(page); });
}

void AppDelegate::perform(AppActions::AppAction action, const QString& tabKey)
{
    using A = AppActions::AppAction;
    switch (action) {
    case A::Toggle:
        toggleNotch();
        return;
    case A::Close:
        if (m_notch)
            m_notch->collapse();
        return;
    case A::Jump:
    case A::Open:
        openUrl(QUrl(QStringLiteral("halvane://") + AppActions::row(action).raw));
        return;
    case A::ClipCycle:
        if (m_clipCycler)
            m_clipCycler->advance();
        return;
    case A::NewWidget:
        newWidget();
        return;
    case A::Welcome:
        showWelcome();
        return;
    case A::Settings:
        if (m_notch)
            m_notch->collapse();
        showWindow(AppWindow::Settings);
        return;
    case A::WidgetsFolder:
        Paths::makePrivateFolder(Paths::widgets());
        QDesktopServices::openUrl(QUrl::fromLocalFile(Paths::widgets()));
        return;
    case A::CheckForUpdates:
        store<NotchModel>().flash(QStringLiteral("arrow.triangle.2.circlepath"), QStringLiteral("Updates"),
                                  store<UpdateController>().checkForUpdates(), 4.0);
        return;
    case A::SendFeedback:
    case A::ReportBug:
        openFeedback(action == A::ReportBug);
        return;
    case A::Quit:
        QCoreApplication::quit();
        return;
    case A::EditWithAgent:
    case A::OpenInEditor:
    case A::ShowInFiles:
    case A::RunNow:
    case A::DismissAlert:
    case A::HideTab:
    case A::RemoveWidget:
    case A::ManageTabs:
        tabAction(action, tabKey);
        return;
    case A::Capture:
        store<ScreenshotStore>().capture();
        return;
    case A::ScreenshotEditor:
        openEditor(std::nullopt);
        return;
    case A::PickColor:
        store<QuickToolsStore>().pickColor();
        return;
    case A::GrabText:
        store<QuickToolsStore>().grabText();
        return;
    case A::ScanQR:
        store<QuickToolsStore>().scanQR();
        return;
    case A::MakeQR:
        store<QuickToolsStore>().makeQR();
        return;
    case A::ToggleFocus:
        if (store<FocusStore>().running())
            store<FocusStore>().pause();
        else
            store<FocusStore>().start();
        return;
    }
}

void AppDelegate::tabAction(AppActions::AppAction action, const QString& tabKey)
{
    using A = AppActions::AppAction;
    const auto tab = NotchTab::fromKey(tabKey);
    if (!tab)
        return;
    if (action == A::HideTab) {
        store<NotchModel>().setHidden(*tab, true);
        return;
    }
    if (action == A::ManageTabs) {
        openSettings(QStringLiteral("tabs"));
        return;
    }
    CustomWidget* widget = nullptr;
    for (CustomWidget* w : store<CustomWidgetStore>().widgets())
        if (tab->isCustom() && w->id() == tab->customId()) {
            widget = w;
            break;
        }
    if (!widget)
        return;
    if (action == A::RunNow) {
        widget->run();
        // Its output shows in its own tab, which may not be the one shown: say that it runs.
        store<NotchModel>().flash(QStringLiteral("arrow.clockwise"), widget->title(), QStringLiteral("Running…"), 2.0);
    } else if (action == A::DismissAlert) {
        widget->setLiveDismissed(true);
    } else if (action == A::EditWithAgent) {
        store<WidgetBuilder>().openEdit(*widget);
        if (m_notch)
            m_notch->expand(std::nullopt, true, true);
    } else if (action == A::OpenInEditor) {
        WidgetEditing::openInEditor(*widget);
    } else if (action == A::ShowInFiles) {
        FileManager::reveal(widget->dir());
    } else if (action == A::RemoveWidget) {
        WidgetEditing::remove(*widget, store<CustomWidgetStore>(), &store<WidgetEditing::RemovalUi>());
    }
}
