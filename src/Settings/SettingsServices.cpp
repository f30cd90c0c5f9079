#include "Settings/SettingsServices.h"

#include "Agents/Hooks/HookInstaller.h"
#include "Platform/PasteKeyboard.h"
#include "Settings/ConnectedAgents.h"

#include <QTimer>

namespace {

struct SystemProbe final : SettingsProbe {
    int connectedAgents() override { return ConnectedAgents::count(); }
    bool cursorAvailable() override { return HookInstaller::cursorAvailable(); }
    bool canPaste() override { return PasteKeyboard::shared().canType(); }
};

struct MainScheduler final : SettingsScheduler {
    void after(int ms, QObject* context, std::function<void()> work) override
    {
        QTimer::singleShot(ms, context, std::move(work));
    }
};

} // namespace

SettingsProbe& SettingsProbe::system()
{
    static SystemProbe probe;
    return probe;
}

SettingsScheduler& SettingsScheduler::main()
{
    static MainScheduler scheduler;
    return scheduler;
}
