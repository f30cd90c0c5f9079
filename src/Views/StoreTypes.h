#pragma once

// The stores the views read, as typed singletons of the Halvane module: the module's type
// information knows every property, signal and invokable, and each create() hands the engine
// the instance that whoever owns the engine gave it (ViewSingletons::provide).

#include "Actions/FileActions.h"
#include "Agents/AgentSetup.h"
#include "Agents/AgentSessionList.h"
#include "Agents/AgentStore.h"
#include "Command/CommandStore.h"
#include "Custom/CustomWidgetStore.h"
#include "Custom/WidgetBuilder.h"
#include "Editor/ScreenshotStore.h"
#include "Editor/ShotDocument.h"
#include "Editor/EditorControls.h"
#include "Editor/EditorKeys.h"
#include "Editor/ScreenshotsTab.h"
#include "Notch/AlertCenter.h"
#include "Notch/AppActions.h"
#include "Notch/DropTarget.h"
#include "Notch/LiveActivitySource.h"
#include "Notch/NotchGeometry.h"
#include "Notch/NotchModel.h"
#include "Onboarding/LaunchAtLogin.h"
#include "Onboarding/MiniNotchStages.h"
#include "Onboarding/MiniTyping.h"
#include "Onboarding/OnboardingFlow.h"
#include "Onboarding/OnboardingSession.h"
#include "Onboarding/PageTasks.h"
#include "Onboarding/PermissionsModel.h"
#include "Onboarding/WelcomeBeats.h"
#include "Onboarding/FeedbackForm.h"
#include "Onboarding/FeedbackState.h"
#include "Settings/AboutPaneModel.h"
#include "Settings/GeneralPaneModel.h"
#include "Settings/SettingsColor.h"
#include "Settings/SettingsHost.h"
#include "Settings/SettingsController.h"
#include "Usage/UsageStore.h"
#include "Views/Widgets/WidgetTabSupport.h"
#include "Widgets/RemindersStore.h"
#include "Widgets/MediaStore.h"
#include "Widgets/FocusStore.h"
#include "Widgets/QuickToolsStore.h"
#include "Widgets/CalendarStore.h"
#include "Widgets/SystemStore.h"
#include "Views/ViewSingletons.h"
#include "Widgets/ClipboardStore.h"
#include "Widgets/ClipCycleCards.h"
#include "Widgets/ClipHistoryModel.h"
#include "Widgets/LaterStore.h"
#include "Widgets/LaterTabModel.h"
#include "Widgets/ShelfStore.h"
#include "Widgets/ShelfTabModel.h"
#include "Settings/SettingsPanes.h"

#include <QQmlEngine>

struct NotchModelSingleton {
    Q_GADGET
    QML_FOREIGN(NotchModel)
    QML_NAMED_ELEMENT(NotchModel)
    QML_SINGLETON
public:
    static NotchModel* create(QQmlEngine* engine, QJSEngine*) { return ViewSingletons::instance<NotchModel>(engine); }
};

struct AgentStoreSingleton {
    Q_GADGET
    QML_FOREIGN(AgentStore)
    QML_NAMED_ELEMENT(AgentStore)
    QML_SINGLETON
public:
    static AgentStore* create(QQmlEngine* engine, QJSEngine*) { return ViewSingletons::instance<AgentStore>(engine); }
};

struct AgentSetupSingleton {
    Q_GADGET
    QML_FOREIGN(AgentSetup)
    QML_NAMED_ELEMENT(AgentSetup)
    QML_SINGLETON
public:
    static AgentSetup* create(QQmlEngine* engine, QJSEngine*) { return ViewSingletons::instance<AgentSetup>(engine); }
};

struct UsageStoreSingleton {
    Q_GADGET
    QML_FOREIGN(UsageStore)
    QML_NAMED_ELEMENT(UsageStore)
    QML_SINGLETON
public:
    static UsageStore* create(QQmlEngine* engine, QJSEngine*) { return ViewSingletons::instance<UsageStore>(engine); }
};

struct CustomWidgetStoreSingleton {
    Q_GADGET
    QML_FOREIGN(CustomWidgetStore)
    QML_NAMED_ELEMENT(CustomWidgetStore)
    QML_SINGLETON
public:
    static CustomWidgetStore* create(QQmlEngine* engine, QJSEngine*) { return ViewSingletons::instance<CustomWidgetStore>(engine); }
};

struct RemindersStoreSingleton {
    Q_GADGET
    QML_FOREIGN(RemindersStore)
    QML_NAMED_ELEMENT(RemindersStore)
    QML_SINGLETON
public:
    static RemindersStore* create(QQmlEngine* engine, QJSEngine*) { return ViewSingletons::instance<RemindersStore>(engine); }
};

struct WidgetBuilderSingleton {
    Q_GADGET
    QML_FOREIGN(WidgetBuilder)
    QML_NAMED_ELEMENT(WidgetBuilder)
    QML_SINGLETON
public:
    static WidgetBuilder* create(QQmlEngine* engine, QJSEngine*) { return ViewSingletons::instance<WidgetBuilder>(engine); }
};

struct FileActionsSingleton {
    Q_GADGET
    QML_FOREIGN(FileActions)
    QML_NAMED_ELEMENT(FileActions)
    QML_SINGLETON
public:
    static FileActions* create(QQmlEngine* engine, QJSEngine*) { return ViewSingletons::instance<FileActions>(engine); }
};

struct AlertCenterSingleton {
    Q_GADGET
    QML_FOREIGN(AlertCenter)
    QML_NAMED_ELEMENT(AlertCenter)
    QML_SINGLETON
public:
    static AlertCenter* create(QQmlEngine* engine, QJSEngine*) { return ViewSingletons::instance<AlertCenter>(engine); }
};

struct CommandStoreSingleton {
    Q_GADGET
    QML_FOREIGN(CommandStore)
    QML_NAMED_ELEMENT(CommandStore)
    QML_SINGLETON
public:
    static CommandStore* create(QQmlEngine* engine, QJSEngine*) { return ViewSingletons::instance<CommandStore>(engine); }
};

// A gauge card of the System tab, reached through SystemStore.cards.
struct StatGaugeForeign {
    Q_GADGET
    QML_FOREIGN(StatGauge)
    QML_VALUE_TYPE(statGauge)
};

// The agent sessions as a list model, reached only through AgentStore.sessionModel.
struct AgentSessionListForeign {
    Q_GADGET
    QML_FOREIGN(AgentSessionList)
    QML_ANONYMOUS
};

// The application's actions: the views call App.perform(App.NewWidget) and the like.
struct AppSingleton {
    Q_GADGET
    QML_FOREIGN(AppActions)
    QML_NAMED_ELEMENT(App)
    QML_SINGLETON
public:
    // An engine given none (a render, a view test) gets its own, whose signals nobody hears.
    static AppActions* create(QQmlEngine* engine, QJSEngine*)
    {
        if (auto* given = ViewSingletons::instance<AppActions>(engine))
            return given;
        return new AppActions(engine);
    }
};

// One widget folder, reached through CustomWidgetStore.widgets.
struct CustomWidgetForeign {
    Q_GADGET
    QML_FOREIGN(CustomWidget)
    QML_NAMED_ELEMENT(CustomWidget)
    QML_UNCREATABLE("Made by CustomWidgetStore")
};

// The command bar's rows, reached only through CommandStore.rows.
struct CommandResultListForeign {
    Q_GADGET
    QML_FOREIGN(CommandResultList)
    QML_ANONYMOUS
};

struct DropTargetSingleton {
    Q_GADGET
    QML_FOREIGN(DropTarget)
    QML_NAMED_ELEMENT(DropTarget)
    QML_SINGLETON
public:
    static DropTarget* create(QQmlEngine* engine, QJSEngine*) { return ViewSingletons::instance<DropTarget>(engine); }
};

struct LiveActivitiesSingleton {
    Q_GADGET
    QML_FOREIGN(LiveActivitySource)
    QML_NAMED_ELEMENT(LiveActivities)
    QML_SINGLETON
public:
    static LiveActivitySource* create(QQmlEngine* engine, QJSEngine*) { return ViewSingletons::instance<LiveActivitySource>(engine); }
};

struct NotchGeometrySingleton {
    Q_GADGET
    QML_FOREIGN(NotchGeometry)
    QML_NAMED_ELEMENT(NotchGeometry)
    QML_SINGLETON
public:
    // Measures and outlines only, with no state: an engine given none makes its own.
    static NotchGeometry* create(QQmlEngine* engine, QJSEngine*)
    {
        if (auto* given = ViewSingletons::instance<NotchGeometry>(engine))
            return given;
        return new NotchGeometry;
    }
};

struct WidgetTabsSingleton {
    Q_GADGET
    QML_FOREIGN(WidgetTabSupport)
    QML_NAMED_ELEMENT(WidgetTabs)
    QML_SINGLETON
public:
    static WidgetTabSupport* create(QQmlEngine* engine, QJSEngine*) { return ViewSingletons::instance<WidgetTabSupport>(engine); }
};

struct MediaStoreSingleton {
    Q_GADGET
    QML_FOREIGN(MediaStore)
    QML_NAMED_ELEMENT(MediaStore)
    QML_SINGLETON
public:
    static MediaStore* create(QQmlEngine* engine, QJSEngine*) { return ViewSingletons::instance<MediaStore>(engine); }
};

struct FocusStoreSingleton {
    Q_GADGET
    QML_FOREIGN(FocusStore)
    QML_NAMED_ELEMENT(FocusStore)
    QML_SINGLETON
public:
    static FocusStore* create(QQmlEngine* engine, QJSEngine*) { return ViewSingletons::instance<FocusStore>(engine); }
};

struct QuickToolsStoreSingleton {
    Q_GADGET
    QML_FOREIGN(QuickToolsStore)
    QML_NAMED_ELEMENT(QuickToolsStore)
    QML_SINGLETON
public:
    static QuickToolsStore* create(QQmlEngine* engine, QJSEngine*) { return ViewSingletons::instance<QuickToolsStore>(engine); }
};

// Types the quick tools' store hands out: the history rows and the Translate popup's state.
struct QuickToolsHistoryForeign {
    Q_GADGET
    QML_FOREIGN(QuickToolsHistory)
    QML_ANONYMOUS
};

struct TranslationForeign {
    Q_GADGET
    QML_FOREIGN(Translation)
    QML_ANONYMOUS
};

struct CalendarStoreSingleton {
    Q_GADGET
    QML_FOREIGN(CalendarStore)
    QML_NAMED_ELEMENT(CalendarStore)
    QML_SINGLETON
public:
    static CalendarStore* create(QQmlEngine* engine, QJSEngine*) { return ViewSingletons::instance<CalendarStore>(engine); }
};

struct SystemStoreSingleton {
    Q_GADGET
    QML_FOREIGN(SystemStore)
    QML_NAMED_ELEMENT(SystemStore)
    QML_SINGLETON
public:
    static SystemStore* create(QQmlEngine* engine, QJSEngine*) { return ViewSingletons::instance<SystemStore>(engine); }
};

// The closed sets the views compare, by name.
namespace AgentStateForeign {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(AgentStates)
QML_NAMED_ELEMENT(AgentStates)
} // namespace AgentStateForeign

namespace BuilderPhaseForeign {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(BuilderPhases)
QML_NAMED_ELEMENT(BuilderPhases)
} // namespace BuilderPhaseForeign

struct ScreenshotStoreSingleton {
    Q_GADGET
    QML_FOREIGN(ScreenshotStore)
    QML_NAMED_ELEMENT(ScreenshotStore)
    QML_SINGLETON
public:
    static ScreenshotStore* create(QQmlEngine* engine, QJSEngine*) { return ViewSingletons::instance<ScreenshotStore>(engine); }
};

struct ShotDocumentSingleton {
    Q_GADGET
    QML_FOREIGN(ShotDocument)
    QML_NAMED_ELEMENT(ShotDocument)
    QML_SINGLETON
public:
    static ShotDocument* create(QQmlEngine* engine, QJSEngine*) { return ViewSingletons::instance<ShotDocument>(engine); }
};

// The welcome window: the session its owner hands over, one flow per window, and the miniature
// notch's stage table.
struct OnboardingSessionSingleton {
    Q_GADGET
    QML_FOREIGN(OnboardingSession)
    QML_NAMED_ELEMENT(OnboardingSession)
    QML_SINGLETON
public:
    static OnboardingSession* create(QQmlEngine* engine, QJSEngine*) { return ViewSingletons::instance<OnboardingSession>(engine); }
};

struct OnboardingFlowForeign {
    Q_GADGET
    QML_FOREIGN(OnboardingFlow)
    QML_NAMED_ELEMENT(OnboardingFlow)
};

struct WelcomeBeatsForeign {
    Q_GADGET
    QML_FOREIGN(WelcomeBeats)
    QML_NAMED_ELEMENT(WelcomeBeats)
};

struct LaunchAtLoginForeign {
    Q_GADGET
    QML_FOREIGN(LaunchAtLogin)
    QML_NAMED_ELEMENT(LaunchAtLogin)
};

struct TryTasksForeign {
    Q_GADGET
    QML_FOREIGN(TryTasks)
    QML_NAMED_ELEMENT(TryTasks)
};

struct SearchTasksForeign {
    Q_GADGET
    QML_FOREIGN(SearchTasks)
    QML_NAMED_ELEMENT(SearchTasks)
};

struct MiniTypingForeign {
    Q_GADGET
    QML_FOREIGN(MiniTyping)
    QML_NAMED_ELEMENT(MiniTyping)
};

struct PermissionsModelForeign {
    Q_GADGET
    QML_FOREIGN(PermissionsModel)
    QML_NAMED_ELEMENT(PermissionsModel)
};

struct MiniNotchStagesSingleton {
    Q_GADGET
    QML_FOREIGN(MiniNotchStages)
    QML_NAMED_ELEMENT(MiniNotchStages)
    QML_SINGLETON
public:
    static MiniNotchStages* create(QQmlEngine*, QJSEngine*) { return new MiniNotchStages; }
};

// The Clipboard, Later and Shelf tabs: their stores, the per-view models each showing of a tab
// makes afresh, and the records those hand out.
struct ClipboardStoreSingleton {
    Q_GADGET
    QML_FOREIGN(ClipboardStore)
    QML_NAMED_ELEMENT(ClipboardStore)
    QML_SINGLETON
public:
    static ClipboardStore* create(QQmlEngine* engine, QJSEngine*) { return ViewSingletons::instance<ClipboardStore>(engine); }
};

struct LaterStoreSingleton {
    Q_GADGET
    QML_FOREIGN(LaterStore)
    QML_NAMED_ELEMENT(LaterStore)
    QML_SINGLETON
public:
    static LaterStore* create(QQmlEngine* engine, QJSEngine*) { return ViewSingletons::instance<LaterStore>(engine); }
};

struct ShelfStoreSingleton {
    Q_GADGET
    QML_FOREIGN(ShelfStore)
    QML_NAMED_ELEMENT(ShelfStore)
    QML_SINGLETON
public:
    static ShelfStore* create(QQmlEngine* engine, QJSEngine*) { return ViewSingletons::instance<ShelfStore>(engine); }
};

struct ClipHistoryModelForeign {
    Q_GADGET
    QML_FOREIGN(ClipHistoryModel)
    QML_NAMED_ELEMENT(ClipHistoryModel)
};

struct ClipCycleCardsForeign {
    Q_GADGET
    QML_FOREIGN(ClipCycleCards)
    QML_NAMED_ELEMENT(ClipCycleCards)
};

struct LaterTabModelForeign {
    Q_GADGET
    QML_FOREIGN(LaterTabModel)
    QML_NAMED_ELEMENT(LaterTabModel)
};

struct ShelfTabModelForeign {
    Q_GADGET
    QML_FOREIGN(ShelfTabModel)
    QML_NAMED_ELEMENT(ShelfTabModel)
};

struct ClipChipForeign {
    Q_GADGET
    QML_FOREIGN(ClipChip)
    QML_VALUE_TYPE(clipChip)
};

struct CycleCardForeign {
    Q_GADGET
    QML_FOREIGN(CycleCard)
    QML_VALUE_TYPE(cycleCard)
};

struct LaterChipForeign {
    Q_GADGET
    QML_FOREIGN(LaterChip)
    QML_VALUE_TYPE(laterChip)
};

// The settings panes: the maker of their view-models, which each pane asks for its own. An engine
// given none (a render) gets one over its own stores, owned by the engine.
struct SettingsPanesSingleton {
    Q_GADGET
    QML_FOREIGN(SettingsPanes)
    QML_NAMED_ELEMENT(SettingsPanes)
    QML_SINGLETON
public:
    static SettingsPanes* create(QQmlEngine* engine, QJSEngine*)
    {
        if (auto* given = ViewSingletons::instance<SettingsPanes>(engine))
            return given;
        return SettingsPanes::withoutApp(ViewSingletons::instance<NotchModel>(engine),
                                         ViewSingletons::instance<CustomWidgetStore>(engine),
                                         ViewSingletons::instance<UsageStore>(engine),
                                         ViewSingletons::instance<AgentSetup>(engine));
    }
};

struct TabsPaneModelForeign {
    Q_GADGET
    QML_FOREIGN(TabsPaneModel)
    QML_NAMED_ELEMENT(TabsPaneModel)
    QML_UNCREATABLE("Made by SettingsPanes")
};

struct AgentsPaneModelForeign {
    Q_GADGET
    QML_FOREIGN(AgentsPaneModel)
    QML_NAMED_ELEMENT(AgentsPaneModel)
    QML_UNCREATABLE("Made by SettingsPanes")
};

struct UsagePaneModelForeign {
    Q_GADGET
    QML_FOREIGN(UsagePaneModel)
    QML_NAMED_ELEMENT(UsagePaneModel)
    QML_UNCREATABLE("Made by SettingsPanes")
};

struct ClipboardPaneModelForeign {
    Q_GADGET
    QML_FOREIGN(ClipboardPaneModel)
    QML_NAMED_ELEMENT(ClipboardPaneModel)
    QML_UNCREATABLE("Made by SettingsPanes")
};

struct LaterPaneModelForeign {
    Q_GADGET
    QML_FOREIGN(LaterPaneModel)
    QML_NAMED_ELEMENT(LaterPaneModel)
    QML_UNCREATABLE("Made by SettingsPanes")
};

struct TabRowListForeign {
    Q_GADGET
    QML_FOREIGN(TabRowList)
    QML_ANONYMOUS
};

struct WidgetKeyListForeign {
    Q_GADGET
    QML_FOREIGN(WidgetKeyList)
    QML_ANONYMOUS
};

struct AgentRowForeign {
    Q_GADGET
    QML_FOREIGN(AgentRow)
    QML_VALUE_TYPE(agentRow)
};

// The feedback window: the app's one kind, and one form per window.
struct FeedbackStateSingleton {
    Q_GADGET
    QML_FOREIGN(FeedbackState)
    QML_NAMED_ELEMENT(FeedbackState)
    QML_SINGLETON
public:
    static FeedbackState* create(QQmlEngine* engine, QJSEngine*) { return ViewSingletons::instance<FeedbackState>(engine); }
};

struct FeedbackFormForeign {
    Q_GADGET
    QML_FOREIGN(FeedbackForm)
    QML_NAMED_ELEMENT(FeedbackForm)
};

// The settings window: its controller (one per window), the palette every pane draws with, and a
// user setting as a view binds it.
struct SettingsControllerForeign {
    Q_GADGET
    QML_FOREIGN(SettingsController)
    QML_NAMED_ELEMENT(SettingsController)
};

struct SettingsColorSingleton {
    Q_GADGET
    QML_FOREIGN(SettingsColor)
    QML_NAMED_ELEMENT(SettingsColor)
    QML_SINGLETON
public:
    static SettingsColor* create(QQmlEngine*, QJSEngine*) { return new SettingsColor; }
};

// What the panes ask of the running application; renders hand over the base, which does nothing.
struct SettingsHostSingleton {
    Q_GADGET
    QML_FOREIGN(SettingsHost)
    QML_NAMED_ELEMENT(SettingsHost)
    QML_SINGLETON
public:
    static SettingsHost* create(QQmlEngine* engine, QJSEngine*) { return ViewSingletons::instance<SettingsHost>(engine); }
};

struct GeneralPaneModelForeign {
    Q_GADGET
    QML_FOREIGN(GeneralPaneModel)
    QML_NAMED_ELEMENT(GeneralPaneModel)
};

// The settings' About page and its file rows.
struct AboutPaneModelForeign {
    Q_GADGET
    QML_FOREIGN(AboutPaneModel)
    QML_NAMED_ELEMENT(AboutPaneModel)
};

struct AboutFileRowForeign {
    Q_GADGET
    QML_FOREIGN(AboutFileRow)
    QML_VALUE_TYPE(aboutFileRow)
};

// The screenshot editor window's controls and keys, and the Screenshots tab's helper.
struct EditorControlsSingleton {
    Q_GADGET
    QML_FOREIGN(EditorControls)
    QML_NAMED_ELEMENT(EditorControls)
    QML_SINGLETON
public:
    static EditorControls* create(QQmlEngine* engine, QJSEngine*) { return ViewSingletons::instance<EditorControls>(engine); }
};

struct EditorKeysSingleton {
    Q_GADGET
    QML_FOREIGN(EditorKeys)
    QML_NAMED_ELEMENT(EditorKeys)
    QML_SINGLETON
public:
    static EditorKeys* create(QQmlEngine* engine, QJSEngine*) { return ViewSingletons::instance<EditorKeys>(engine); }
};

struct ScreenshotsTabSingleton {
    Q_GADGET
    QML_FOREIGN(ScreenshotsTab)
    QML_NAMED_ELEMENT(ScreenshotsTab)
    QML_SINGLETON
public:
    static ScreenshotsTab* create(QQmlEngine* engine, QJSEngine*) { return ViewSingletons::instance<ScreenshotsTab>(engine); }
};

struct EditorToolForeign {
    Q_GADGET
    QML_FOREIGN(EditorTool)
    QML_VALUE_TYPE(editorTool)
};

struct EditorPresetForeign {
    Q_GADGET
    QML_FOREIGN(EditorPreset)
    QML_VALUE_TYPE(editorPreset)
};

struct AnnotationForeign {
    Q_GADGET
    QML_FOREIGN(Annotation)
    QML_VALUE_TYPE(annotation)
};

struct ShotTextLayerForeign {
    Q_GADGET
    QML_FOREIGN(Shot::TextLayer)
    QML_VALUE_TYPE(textLayer)
};

struct ScreenshotShotForeign {
    Q_GADGET
    QML_FOREIGN(ScreenshotShot)
    QML_VALUE_TYPE(screenshotShot)
};

// The editor's closed sets, compared by name.
namespace ShotForeign {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(Shot)
QML_NAMED_ELEMENT(Shot)
} // namespace ShotForeign

namespace EditorSwatchForeign {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(EditorSwatch)
QML_NAMED_ELEMENT(EditorSwatch)
} // namespace EditorSwatchForeign

// The usage meter's figures, reached through UsageStore.claude and UsageStore.codex.
struct ClaudeUsageForeign {
    Q_GADGET
    QML_FOREIGN(ClaudeUsage)
    QML_VALUE_TYPE(claudeUsage)
};

struct CodexUsageForeign {
    Q_GADGET
    QML_FOREIGN(CodexUsage)
    QML_VALUE_TYPE(codexUsage)
};

struct LimitWindowForeign {
    Q_GADGET
    QML_FOREIGN(LimitWindow)
    QML_VALUE_TYPE(limitWindow)
};

// An agent session and its pending request, reached through AgentStore's lists and the rows of
// AgentStore.sessionModel.
struct AgentSessionForeign {
    Q_GADGET
    QML_FOREIGN(AgentSession)
    QML_VALUE_TYPE(agentSession)
};

struct PendingRequestForeign {
    Q_GADGET
    QML_FOREIGN(PendingRequest)
    QML_VALUE_TYPE(pendingRequest)
};

struct PermissionDetailForeign {
    Q_GADGET
    QML_FOREIGN(PermissionDetail)
    QML_VALUE_TYPE(permissionDetail)
};

struct DiffLineItemForeign {
    Q_GADGET
    QML_FOREIGN(DiffLineItem)
    QML_VALUE_TYPE(diffLineItem)
};

// The widget builder's agents and timeline, reached through WidgetBuilder.
struct BuilderAgentForeign {
    Q_GADGET
    QML_FOREIGN(BuilderAgent)
    QML_VALUE_TYPE(builderAgent)
};

struct BuilderStepForeign {
    Q_GADGET
    QML_FOREIGN(BuilderStep)
    QML_VALUE_TYPE(builderStep)
};

// The build's timeline as a list model, reached only through WidgetBuilder.steps.
struct BuilderStepListForeign {
    Q_GADGET
    QML_FOREIGN(BuilderStepList)
    QML_ANONYMOUS
};

struct GalleryEntryForeign {
    Q_GADGET
    QML_FOREIGN(GalleryEntry)
    QML_VALUE_TYPE(galleryEntry)
};

struct GalleryParamItemForeign {
    Q_GADGET
    QML_FOREIGN(GalleryParamItem)
    QML_VALUE_TYPE(galleryParam)
};

// A tab of the notch, a pack of the welcome window and a stage of its miniature notch, read as
// values.
struct NotchTabForeign {
    Q_GADGET
    QML_FOREIGN(NotchTab)
    QML_VALUE_TYPE(notchTab)
};

struct PackInfoForeign {
    Q_GADGET
    QML_FOREIGN(PackInfo)
    QML_VALUE_TYPE(packInfo)
};

struct MiniStageGeometryForeign {
    Q_GADGET
    QML_FOREIGN(MiniStageGeometry)
    QML_VALUE_TYPE(miniStageGeometry)
};

// A custom widget's output and buttons, reached through CustomWidget.
namespace WidgetKindForeign {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(WidgetKinds)
QML_NAMED_ELEMENT(WidgetKinds)
} // namespace WidgetKindForeign

struct WidgetContentForeign {
    Q_GADGET
    QML_FOREIGN(WidgetContent)
    QML_VALUE_TYPE(widgetContent)
};

struct WidgetTileForeign {
    Q_GADGET
    QML_FOREIGN(WidgetTile)
    QML_VALUE_TYPE(widgetTile)
};

struct WidgetChartForeign {
    Q_GADGET
    QML_FOREIGN(WidgetChartSpec)
    QML_VALUE_TYPE(widgetChart)
};

struct WidgetRowForeign {
    Q_GADGET
    QML_FOREIGN(WidgetRow)
    QML_VALUE_TYPE(widgetRow)
};

struct WidgetActionForeign {
    Q_GADGET
    QML_FOREIGN(WidgetAction)
    QML_VALUE_TYPE(widgetAction)
};

struct WidgetLiveForeign {
    Q_GADGET
    QML_FOREIGN(WidgetLive)
    QML_VALUE_TYPE(widgetLive)
};

struct WidgetToastForeign {
    Q_GADGET
    QML_FOREIGN(WidgetToast)
    QML_VALUE_TYPE(widgetToast)
};

// --- added by the typing work ---
// The closed notch's live activity, reached through LiveActivities.current.
struct LiveActivityForeign {
    Q_GADGET
    QML_FOREIGN(LiveActivity)
    QML_VALUE_TYPE(liveActivity)
};

// The shown alert banner and its buttons, reached through AlertCenter.current.
struct AlertBannerItemForeign {
    Q_GADGET
    QML_FOREIGN(AlertBannerItem)
    QML_VALUE_TYPE(alertBanner)
};

struct AlertButtonForeign {
    Q_GADGET
    QML_FOREIGN(AlertButton)
    QML_VALUE_TYPE(alertButton)
};
