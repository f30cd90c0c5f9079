#pragma once

#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>

#include "Notch/AppActions.h"
#include "Views/AppWindow.h"

namespace WidgetEditing {
class RemovalUi;
}

class AgentSetup;
class AppCommandHost;
class AgentStore;
struct AgentSession;
class AlertCenter;
class CommandStore;
class DropTarget;
class ClipCycler;
class ClipCyclerLinks;
class HotKey;
class NotchInput;
class QJsonObject;
class QUrl;
class CalendarStore;
class ClipboardStore;
class CustomWidgetStore;
class FileActions;
class LaterStore;
class LiveActivitySource;
class LiveFeed;
class MediaStore;
class NotchPeek;
class PushStore;
class RemindersStore;
class ScreenshotStore;
class ShotCapture;
class ShotChooser;
class ShotDocument;
class EditorControls;
class EditorKeys;
class ScreenshotsTab;
class ShelfStore;
class FocusStore;
class FocusSystem;
class NoiseOutput;
class QuickToolsNotch;
class QuickToolsServices;
class QuickToolsStore;
class SleepWatcher;
class SystemStore;
class NotchGeometry;
class NotchModel;
class NotchWindowController;
class NotchPanel;
class PointerMonitor;
class DesktopWindows;
class QQmlApplicationEngine;
class QQuickWindow;
class QWindow;
class QtScreenInfo;
class TrayMenu;
class UpdateController;
class WidgetBuilder;
class UsageStore;
class WidgetTabSupport;
class NotchTab;
class NotchOpener;
class OnboardingSession;
class PaneLinks;
class SettingsPanes;
class FeedbackState;
class LoginItem;

// The composition root of the notch application: creates every store once, runs the launch
// sequence, wires the agent store's callbacks, and offers the entry points that open windows.
class AppDelegate final : public QObject {
    Q_OBJECT
public:
    // The desktop behind the screen tools: the region capture of screenshots, and the quick
    // tools' colour picker, region capture, clipboard and QR codec. This desktop's own where null.
    struct Desktop {
        ShotCapture* capture = nullptr;
        QuickToolsServices* tools = nullptr;
    };

    AppDelegate()
        : AppDelegate(Desktop{})
    {
    }
    explicit AppDelegate(const Desktop& desktop);
    ~AppDelegate() override;

    // Runs the application: until then its command bar lists nothing, and its settings, feedback
    // and welcome links open nothing.
    void launch();

    NotchModel& model() { return *m_model; }
    AgentStore& agents() { return *m_agents; }
    UsageStore& usage() { return *m_usage; }
    ClipboardStore& clipboard() { return *m_clipboard; }
    ShelfStore& shelf() { return *m_shelf; }
    FocusStore& focus() { return *m_focus; }
    QuickToolsStore& tools() { return *m_tools; }
    CalendarStore& calendar() { return *m_calendar; }
    CustomWidgetStore& custom() { return *m_custom; }
    WidgetBuilder& builder() { return *m_builder; }
    PushStore& pushes() { return *m_pushes; }
    SystemStore& system() { return *m_system; }
    LaterStore& later() { return *m_later; }
    RemindersStore& reminders() { return *m_reminders; }
    FileActions& fileActions() { return *m_fileActions; }
    AlertCenter& alerts() { return *m_alerts; }
    CommandStore& command() { return *m_command; }
    MediaStore& media() { return *m_media; }
    ScreenshotStore& screenshots() { return *m_screenshots; }
    ShotDocument& shotDocument() { return *m_shot; }
    UpdateController& updates() { return *m_updates; }
    FeedbackState& feedback() { return *m_feedback; }
    NotchWindowController* notch() const { return m_notch.get(); }

    // The app actions the views, the tray and links reach the application by.
    AppActions& actions() { return *m_actions; }
    void perform(AppActions::AppAction action, const QString& tabKey = {});

    // Links of the "halvane" scheme, from a second launch or the command line.
    void openUrls(const QList<QUrl>& urls);

    void openSettings(const std::optional<QString>& page = std::nullopt);
    void newWidget();
    void showWelcome();
    void openFeedback(bool bug);
    // Closes the notch, ends the fresh-shot announcement, loads a readable picture and brings
    // the editor forward; an unreadable file still opens the editor on what it had.
    void openEditor(const std::optional<QString>& file);

    // The reaction to an agent that newly needs the user: sound, then a 4-second peek.
    void agentNeedsUser();

private:
    void clearAnswers();
    void installWidgetTabs();
    bool buildNotch();
    void registerStores();
    void wireCallbacks();
    void remindFromCLI(const QJsonObject& payload);
    void openWindow(AppWindow window);
    void releaseWithEditor(QWindow* window);
    // Gives back what views no longer shown left behind: their script objects, compiled views no
    // longer in use, the unreferenced images of `window` when given, and the heap pages all of
    // them freed.
    void giveBackMemory(QQuickWindow* window = nullptr);
    void showWindow(AppWindow window);
    WidgetEditing::RemovalUi* removalUi();
    void openUrl(const QUrl& url);
    void toggleNotch();
    void laterHotkey();
    void registerHotKeys();
    void wireOpenNotch();
    void wireActions();
    void expandFromTap();
    void tabAction(AppActions::AppAction action, const QString& tabKey);

    bool m_launched = false;
    std::unique_ptr<AppActions> m_actions;
    // Stores, in the order they are created.
    std::unique_ptr<NotchModel> m_model;
    std::unique_ptr<AgentStore> m_agents;
    std::unique_ptr<AgentSetup> m_agentSetup; // the hook facts and installs of the Agents tab
    std::unique_ptr<UsageStore> m_usage;
    std::unique_ptr<ClipboardStore> m_clipboard;
    std::unique_ptr<ShelfStore> m_shelf;
    std::unique_ptr<FocusSystem> m_focusSystem;
    std::unique_ptr<NoiseOutput> m_noise;
    std::unique_ptr<FocusStore> m_focus;
    std::unique_ptr<SleepWatcher> m_sleep;
    class ToolsNotch;
    std::unique_ptr<QuickToolsServices> m_toolsDesktop; // none when the desktop was given
    std::unique_ptr<ToolsNotch> m_toolsNotch;
    std::unique_ptr<QuickToolsStore> m_tools;
    std::unique_ptr<SystemStore> m_system;
    std::unique_ptr<CalendarStore> m_calendar;
    std::unique_ptr<CustomWidgetStore> m_custom;
    std::unique_ptr<PushStore> m_pushes;
    std::unique_ptr<LaterStore> m_later;
    std::unique_ptr<RemindersStore> m_reminders;
    class BuilderHost;
    std::unique_ptr<BuilderHost> m_builderHost;
    std::unique_ptr<WidgetBuilder> m_builder;
    std::unique_ptr<FileActions> m_fileActions;
    class AlertSources;
    std::unique_ptr<AlertSources> m_alertSources;
    std::unique_ptr<AlertCenter> m_alerts;
    class DropSink;
    std::unique_ptr<DropSink> m_dropSink;
    std::unique_ptr<AppCommandHost> m_commandHost;
    std::unique_ptr<CommandStore> m_command;
    std::unique_ptr<MediaStore> m_media;
    std::unique_ptr<ScreenshotStore> m_screenshots;
    std::unique_ptr<ShotChooser> m_shotChooser;
    std::unique_ptr<ShotDocument> m_shot;
    std::unique_ptr<EditorControls> m_editorControls;
    std::unique_ptr<EditorKeys> m_editorKeys;
    std::unique_ptr<ScreenshotsTab> m_screenshotsTab;
    std::unique_ptr<UpdateController> m_updates;
    std::unique_ptr<LiveActivitySource> m_live;
    std::unique_ptr<NotchGeometry> m_geometry;
    std::unique_ptr<LiveFeed> m_feed;
    class WidgetApp;
    std::unique_ptr<WidgetApp> m_widgetApp;
    std::unique_ptr<WidgetTabSupport> m_widgetTabs;
    std::unique_ptr<NotchOpener> m_opener; // the welcome window's way to the notch
    std::unique_ptr<OnboardingSession> m_onboarding; // what every welcome window shares
    std::unique_ptr<PaneLinks> m_paneLinks; // the application as the settings panes reach it
    std::unique_ptr<SettingsPanes> m_panes;
    class FeedbackDesk;
    std::unique_ptr<FeedbackDesk> m_feedbackDesk;
    std::unique_ptr<FeedbackState> m_feedback; // the kind the one feedback window shows
    std::unique_ptr<LoginItem> m_loginItem; // the autostart entry, for the welcome and settings windows
    class SettingsLink;
    std::unique_ptr<SettingsLink> m_settingsLink; // what the settings panes ask of the app

    std::unique_ptr<QQmlApplicationEngine> m_engine;
    std::unique_ptr<QtScreenInfo> m_screens;
    std::unique_ptr<PointerMonitor> m_pointer;
    std::unique_ptr<DesktopWindows> m_desktop;
    std::unique_ptr<NotchPanel> m_layer;
    class NotchHost;
    std::unique_ptr<NotchHost> m_notchHost;
    std::unique_ptr<NotchWindowController> m_notch;
    std::unique_ptr<NotchPeek> m_peek;
    std::unique_ptr<TrayMenu> m_tray;
    std::unique_ptr<NotchInput> m_input;
    std::unique_ptr<DropTarget> m_drop;
    std::unique_ptr<HotKey> m_hotKey;
    std::unique_ptr<HotKey> m_laterHotKey;
    std::unique_ptr<ClipCyclerLinks> m_clipLinks; // the history and the notch as the clip cycler sees them
    std::unique_ptr<ClipCycler> m_clipCycler;
    QPointer<QQuickWindow> m_window;
};
