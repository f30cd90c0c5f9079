/*
 * Holds the open notch's stores as plain members and lists them as singletons for the off-screen
 * renderer. The list is made from pointers to the members, so the struct must outlive every
 * rendering that uses it.
 */
#pragma once

#include "Actions/FileActions.h"
#include "Agents/AgentStore.h"
#include "Command/CommandStore.h"
#include "Custom/CustomWidgetStore.h"
#include "Custom/WidgetBuilder.h"
#include "Notch/DropTarget.h"
#include "Notch/NotchModel.h"
#include "Support/Defaults.h"
#include "SetUpAgents.h"
#include "TestHome.h"
#include "Views/OffscreenRenderer.h"
#include "Views/ViewStores.h"
#include "Widgets/RemindersStore.h"

// The stores the open notch reads, as the application gives them, and their singleton names.
struct OpenNotchStores {
    // Must stay declared above drop, which is built from it: members are initialised in order of
    // declaration.
    NotchModel model{Defaults::shared()};
    AgentStore agents;
    CustomWidgetStore custom{Defaults::shared()};
    RemindersStore reminders{TestHome::path() + "/calendars"};
    FileActions fileActions;
    CommandStore command{Defaults::shared()};
    DropTarget drop{model};
    WidgetBuilder builder{Defaults::shared()};
    SetUpAgents agentSetup;

    ViewStores view() { return {&model, &agents, &agentSetup, &custom, &reminders, &builder, &fileActions, &command, &drop}; }
    QList<OffscreenRenderer::Singleton> singletons() { return view().singletons(); }
};
