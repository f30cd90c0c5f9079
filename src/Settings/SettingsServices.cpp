/*
 * Supplies the real implementations behind the settings window's two interfaces: a probe that asks
 * the agent code and the paste keyboard, and a scheduler built on Qt's timer.
 */
#include "Settings/SettingsServices.h"

#include "Agents/Hooks/HookInstaller.h"
#include "Platform/PasteKeyboard.h"
#include "Settings/ConnectedAgents.h"

#include <QTimer>

namespace {

struct SystemProbe final : SettingsProbe {
    explicit SystemProbe(PasteKeyboard& keyboard)
        : keyboard(keyboard)
    {
    }
    int connectedAgents() override { return ConnectedAgents::count(); }
    bool cursorAvailable() override { return HookInstaller::cursorAvailable(); }
    bool canPaste() override { return keyboard.canType(); }

    // Borrowed, so the keyboard must outlive the probe.
    PasteKeyboard& keyboard;
};

struct MainScheduler final : SettingsScheduler {
    void after(int ms, QObject* context, std::function<void()> work) override
    {
        // Qt drops the call if `context` is destroyed before the time is up, so the work may use
        // it freely.
        QTimer::singleShot(ms, context, std::move(work));
    }
};

} // namespace

std::unique_ptr<SettingsProbe> SettingsProbe::system(PasteKeyboard& keyboard)
{
    return std::make_unique<SystemProbe>(keyboard);
}

SettingsScheduler& SettingsScheduler::main()
{
    // One stateless instance serves every caller and lasts for the run, which lets callers keep
    // the reference.
    static MainScheduler scheduler;
    return scheduler;
}
