#include "Views/ViewStores.h"

#include "Actions/FileActions.h"
#include "Agents/AgentSetup.h"
#include "Agents/AgentStore.h"
#include "Command/CommandStore.h"
#include "Custom/CustomWidgetStore.h"
#include "Custom/WidgetBuilder.h"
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
#include "Onboarding/FeedbackState.h"
#include "Onboarding/OnboardingSession.h"
#include "Settings/SettingsHost.h"
#include "Settings/SettingsPanes.h"
#include "Usage/UsageStore.h"
#include "Views/ViewSingletons.h"
#include "Views/Widgets/WidgetTabSupport.h"
#include "Widgets/CalendarStore.h"
#include "Widgets/ClipboardStore.h"
#include "Widgets/FocusStore.h"
#include "Widgets/LaterStore.h"
#include "Widgets/MediaStore.h"
#include "Widgets/QuickToolsStore.h"
#include "Widgets/RemindersStore.h"
#include "Widgets/ShelfStore.h"
#include "Widgets/SystemStore.h"

QList<OffscreenRenderer::Singleton> ViewStores::singletons() const
{
    QList<OffscreenRenderer::Singleton> out;
    const auto add = [&out](auto* store) {
        if (store)
            out << OffscreenRenderer::Singleton(store);
    };
    add(model);
    add(actions);
    add(agents);
    add(agentSetup);
    add(usage);
    add(clipboard);
    add(later);
    add(shelf);
    add(focus);
    add(tools);
    add(system);
    add(calendar);
    add(custom);
    add(reminders);
    add(builder);
    add(fileActions);
    add(alerts);
    add(command);
    add(media);
    add(screenshots);
    add(shot);
    add(editorControls);
    add(editorKeys);
    add(screenshotsTab);
    add(drop);
    add(live);
    add(geometry);
    add(widgetTabs);
    add(onboarding);
    add(panes);
    add(feedback);
    add(settings);
    return out;
}

void ViewStores::provide(QQmlEngine& engine) const
{
    for (const OffscreenRenderer::Singleton& store : singletons())
        ViewSingletons::provide(engine, *store.type, store.instance);
}
