#pragma once

#include "App/AppStores.h"
#include "Command/CommandStore.h"
#include "Custom/CustomWidgetStore.h"
#include "Notch/NotchModel.h"

// A command bar over stores of its own, made from the store table as the application makes them,
// as an application that starts nothing would list them: the user's widgets are read, nothing
// else is started, and there is no notch to open.
class LooseCommandBar final : private AppShell {
public:
    LooseCommandBar() { stores.get<CustomWidgetStore>().scan(); }

private:
    // A launched application without a notch window: the bar lists what it reaches.
    bool launched() const override { return true; }
    NotchWindowController* notch() override { return nullptr; }
    ClipCycler* clipCycler() override { return nullptr; }
    void showWelcome() override { }
    void newWidget() override { }

public:
    AppStores stores{*this, AppDesktop{}};
    NotchModel& model = stores.get<NotchModel>();
    CommandStore& bar = stores.get<CommandStore>();
};
