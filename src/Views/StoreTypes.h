#pragma once

// The stores the views read, as typed singletons of the Halvane module: the module's type
// information knows every property, signal and invokable, and each create() hands the engine
// the instance that whoever owns the engine gave it (ViewSingletons::provide).

#include "Actions/FileActions.h"
#include "Agents/AgentSetup.h"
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
#include "Usage/UsageStore.h"
#include "Views/Widgets/WidgetTabSupport.h"
#include "Widgets/RemindersStore.h"
#include "Widgets/MediaStore.h"
#include "Widgets/FocusStore.h"
#include "Widgets/QuickToolsStore.h"
#include "Views/ViewSingletons.h"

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
    static NotchGeometry* create(QQmlEngine* engine, QJSEngine*) { return ViewSingletons::instance<NotchGeometry>(engine); }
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
