/*
 * Draws the settings window without a running app. The stores, host and panes are built here in
 * the order they depend on each other, then passed to the view as singletons.
 */
#include "CLI/Ui/RenderSettings.h"

#include "App/UpdateController.h"
#include "CLI/Ui/Snapshot.h"
#include "Custom/CustomWidgetStore.h"
#include "Notch/NotchModel.h"
#include "Settings/SettingsHost.h"
#include "Settings/SettingsPanes.h"
#include "Support/Defaults.h"
#include "Support/Settings/AppSettings.h"
#include "Usage/UsageStore.h"

#include <memory>

namespace BraskCLI {

int renderSettings(const Args& args)
{
    if (args.positional.isEmpty()) {
        BraskCLI::fail(QStringLiteral("Usage: brask _render-settings FILE.png [--page P]"));
        return 2;
    }
    // Stored before the models and panes are made, because the view is given no page property and
    // takes its page from the settings.
    if (const auto page = args.option(QStringLiteral("page")))
        Defaults::shared().set(Settings::settingsPage, *page);
    CustomWidgetStore custom{Defaults::shared()};
    custom.scan();
    NotchModel model{Defaults::shared()};
    UsageStore usage{Defaults::shared()};
    UpdateController updates;
    SettingsHost host; // no running app: the panes' calls into it do nothing
    // The panes receive the addresses of the stores above; declared after them, they are destroyed
    // first.
    const std::unique_ptr<SettingsPanes> panes(SettingsPanes::withoutApp(Defaults::shared(), &model, &custom, &usage, nullptr));
    OffscreenRenderer::Options options;
    options.singletons = {&custom, &model, &usage, &updates, &host, panes.get()};
    const bool written = snapshot(OffscreenRenderer::view(QStringLiteral("Settings/SettingsView")), QSize(860, 620),
                                  options, args.positional.first(), false);
    return written ? 0 : 1;
}

} // namespace BraskCLI
