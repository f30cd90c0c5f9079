#pragma once

// The stores, stand-ins and engine a settings view is built in by the pane tests: the notch's
// model, the custom widgets, the usage store, a keyring in memory and a stand-in application,
// with the view singletons and the symbol and agent images provided.

#include "Agents/AgentSetup.h"
#include "Custom/CustomWidgetStore.h"
#include "Notch/NotchModel.h"
#include "Notch/SymbolImageProvider.h"
#include "PaneFakes.h"
#include "Platform/ClipboardService.h"
#include "Platform/PasteKeyboard.h"
#include "Settings/SettingsHost.h"
#include "Settings/SettingsPanes.h"
#include "Support/Defaults.h"
#include "Usage/UsageStore.h"
#include "Views/AgentImageProvider.h"
#include "Views/ViewSingletons.h"
#include "Widgets/BrowserTabs.h"

#include <QQmlEngine>

#include <memory>

struct SettingsViewParts {
    NotchModel model{Defaults::shared()};
    CustomWidgetStore custom{Defaults::shared()};
    UsageStore usage{Defaults::shared()};
    AgentSetup setup;
    FakeSecrets secrets;
    FakeHost host;
    SettingsHost settingsHost;
    std::unique_ptr<SettingsPanes> panes;
    QQmlEngine engine;

    // `tabs` is the browser the Later pane reads, and outlives the parts.
    explicit SettingsViewParts(BrowserTabs& tabs)
    {
        custom.scan();
        panes = std::make_unique<SettingsPanes>(SettingsPanes::Parts{
            model, custom, usage, setup, Defaults::shared(), secrets, PasteKeyboard::shared(Defaults::shared()),
            ClipboardService::shared(), tabs, &host, &settingsHost});
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        engine.addImageProvider(QStringLiteral("symbol"), new SymbolImageProvider);
        engine.addImageProvider(QStringLiteral("agent"), new AgentImageProvider);
        ViewSingletons::provide(engine, panes.get());
        ViewSingletons::provide(engine, &model);
        ViewSingletons::provide(engine, &custom);
        ViewSingletons::provide(engine, &settingsHost);
    }
};
