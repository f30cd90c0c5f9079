#pragma once

#include "Views/OffscreenRenderer.h"

#include <QList>

class AgentSetup;
class AgentStore;
class AlertCenter;
class AppActions;
class CalendarStore;
class ClipboardStore;
class CommandStore;
class CustomWidgetStore;
class DropTarget;
class EditorControls;
class EditorKeys;
class FeedbackState;
class FileActions;
class FocusStore;
class LaterStore;
class LiveActivitySource;
class MediaStore;
class NotchGeometry;
class NotchModel;
class OnboardingSession;
class QQmlEngine;
class QuickToolsStore;
class RemindersStore;
class ScreenshotStore;
class ScreenshotsTab;
class SettingsHost;
class SettingsPanes;
class ShelfStore;
class ShotDocument;
class SystemStore;
class UsageStore;
class WidgetBuilder;
class WidgetTabSupport;

// Every store the views read as a singleton of the Halvane module, by name, as one owner hands
// them over: the application to its engine, and the render commands and the test harnesses to
// their off-screen renders. A store left out is one no view of that engine may read.
struct ViewStores {
    NotchModel* model = nullptr;
    AppActions* actions = nullptr;
    AgentStore* agents = nullptr;
    AgentSetup* agentSetup = nullptr;
    UsageStore* usage = nullptr;
    ClipboardStore* clipboard = nullptr;
    LaterStore* later = nullptr;
    ShelfStore* shelf = nullptr;
    FocusStore* focus = nullptr;
    QuickToolsStore* tools = nullptr;
    SystemStore* system = nullptr;
    CalendarStore* calendar = nullptr;
    CustomWidgetStore* custom = nullptr;
    RemindersStore* reminders = nullptr;
    WidgetBuilder* builder = nullptr;
    FileActions* fileActions = nullptr;
    AlertCenter* alerts = nullptr;
    CommandStore* command = nullptr;
    MediaStore* media = nullptr;
    ScreenshotStore* screenshots = nullptr;
    ShotDocument* shot = nullptr;
    EditorControls* editorControls = nullptr;
    EditorKeys* editorKeys = nullptr;
    ScreenshotsTab* screenshotsTab = nullptr;
    DropTarget* drop = nullptr;
    LiveActivitySource* live = nullptr;
    NotchGeometry* geometry = nullptr;
    WidgetTabSupport* widgetTabs = nullptr;
    OnboardingSession* onboarding = nullptr;
    SettingsPanes* panes = nullptr;
    FeedbackState* feedback = nullptr;
    SettingsHost* settings = nullptr;

    // The stores given, each under its own type, for an off-screen render.
    QList<OffscreenRenderer::Singleton> singletons() const;
    // Makes the stores given the singletons of `engine`; they must outlive it.
    void provide(QQmlEngine& engine) const;
};
