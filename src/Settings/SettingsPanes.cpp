/*
 * Builds the settings window's controller and a fresh view-model for each pane out of one set of
 * shared collaborators. The QObject passed to each factory method becomes the parent of what it
 * returns, so nothing is cached here. One system probe serves both the controller and the General
 * pane. withoutApp assembles the same object for a process that has no running application,
 * filling in the stores it wasn't given.
 */
#include "Settings/SettingsPanes.h"

#include "Agents/AgentSetup.h"
#include "Custom/CustomWidgetStore.h"
#include "Notch/NotchModel.h"
#include "Platform/ClipboardService.h"
#include "Platform/Apps/LoginItem.h"
#include "Platform/PasteKeyboard.h"
#include "Settings/PaneSecrets.h"
#include "Settings/SettingsServices.h"
#include "Support/Defaults.h"
#include "Usage/UsageStore.h"
#include "Widgets/BrowserTabs.h"

// Parts is a bundle of references and pointers, so copying it copies none of the objects behind
// it; they have to outlive this object.
SettingsPanes::SettingsPanes(Parts parts, QObject* parent)
    : QObject(parent)
    , m_parts(parts)
    , m_probe(SettingsProbe::system(parts.keyboard))
{
}

// Defined here because the header only declares SettingsProbe, and the unique_ptr needs the
// complete type to delete it.
SettingsPanes::~SettingsPanes() = default;

SettingsController* SettingsPanes::controller(QObject* owner)
{
    // The controller keeps a reference to the probe owned here, so it mustn't outlive this object.
    auto* controller = new SettingsController(m_parts.defaults, *m_probe, SettingsScheduler::main(), owner);
    controller->setWidgetStore(&m_parts.custom);
    return controller;
}

GeneralPaneModel* SettingsPanes::general(QObject* owner, SettingsController* controller)
{
    // The login item is made anew and handed over to the model, while the probe stays owned here
    // and is only lent.
    auto* model = new GeneralPaneModel(m_parts.defaults, std::make_unique<LoginItem>(), *m_probe, owner);
    model->setController(controller);
    model->setHost(m_parts.settingsHost);
    model->setNotch(&m_parts.model);
    return model;
}

TabsPaneModel* SettingsPanes::tabs(QObject* owner)
{
    return new TabsPaneModel(m_parts.model, m_parts.custom, m_parts.secrets, m_parts.host, owner);
}

AgentsPaneModel* SettingsPanes::agents(QObject* owner)
{
    return new AgentsPaneModel(m_parts.setup, m_parts.defaults, m_parts.secrets, owner);
}

UsagePaneModel* SettingsPanes::usage(QObject* owner) { return new UsagePaneModel(m_parts.usage, m_parts.defaults, owner); }

ClipboardPaneModel* SettingsPanes::clipboard(QObject* owner)
{
    return new ClipboardPaneModel(m_parts.defaults, m_parts.keyboard, m_parts.clipboard, m_parts.host, owner);
}

SettingValues* SettingsPanes::values(QObject* owner) { return new SettingValues(m_parts.defaults, owner); }

LaterPaneModel* SettingsPanes::later(QObject* owner)
{
    return new LaterPaneModel(m_parts.browserTabs, m_parts.defaults, m_parts.host, &m_parts.model, owner);
}

// The result has no parent, so the caller has to take ownership of it.
SettingsPanes* SettingsPanes::withoutApp(Defaults& defaults, NotchModel* model, CustomWidgetStore* custom,
                                         UsageStore* usage, AgentSetup* setup)
{
    // The stores made here are children of the one that uses them, so they go with it.
    auto owned = std::make_unique<QObject>();
    if (!model)
        model = new NotchModel(defaults, owned.get());
    if (!custom) {
        custom = new CustomWidgetStore(defaults, {}, owned.get());
        // Only a store made here is scanned; one passed in is used in the state it is in.
        custom->scan();
    }
    if (!usage)
        usage = new UsageStore(defaults, owned.get());
    if (!setup)
        setup = new AgentSetup(owned.get());
    auto* panes = new SettingsPanes({*model, *custom, *usage, *setup, defaults, PaneSecrets::keyring(),
                                     PasteKeyboard::shared(defaults), ClipboardService::shared(), BrowserTabs::system(),
                                     nullptr});
    // Until this point the unique_ptr frees the new stores if anything throws. From here on they
    // are deleted along with the panes object.
    owned.release()->setParent(panes);
    return panes;
}
