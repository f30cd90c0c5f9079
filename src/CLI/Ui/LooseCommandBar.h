#pragma once

#include "Actions/FileActions.h"
#include "Agents/AgentStore.h"
#include "App/AppCommandHost.h"
#include "Command/CommandStore.h"
#include "Custom/CustomWidgetStore.h"
#include "Custom/WidgetBuilder.h"
#include "Notch/AppActions.h"
#include "Notch/NotchModel.h"
#include "Support/Defaults.h"
#include "Widgets/ClipboardStore.h"
#include "Widgets/LaterStore.h"
#include "Widgets/RemindersStore.h"

// A command bar over stores of its own, as an application that starts nothing would list them:
// the user's widgets are read, nothing else is started, and there is no notch to open.
struct LooseCommandBar {
    NotchModel model;
    AppActions actions;
    AgentStore agents;
    CustomWidgetStore custom;
    ClipboardStore clipboard;
    LaterStore later{Defaults::shared()};
    RemindersStore reminders;
    FileActions fileActions;
    WidgetBuilder builder;
    AppCommandHost host{AppCommandHost::Parts{
        .model = &model,
        .actions = &actions,
        .agents = &agents,
        .custom = &custom,
        .clipboard = &clipboard,
        .later = &later,
        .reminders = &reminders,
        .fileActions = &fileActions,
        .builder = &builder,
        .focus = nullptr, // no timer runs
        .notch = {},
    }};
    CommandStore bar{Defaults::shared(), [this]() -> CommandHost* { return &host; }};

    LooseCommandBar() { custom.scan(); }
};
