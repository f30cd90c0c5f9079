#pragma once

#include "Settings/AgentsPaneModel.h"
#include "Settings/ClipboardPaneModel.h"
#include "Settings/GeneralPaneModel.h"
#include "Settings/LaterPaneModel.h"
#include "Settings/SettingValues.h"
#include "Settings/SettingsController.h"
#include "Settings/TabsPaneModel.h"
#include "Settings/UsagePaneModel.h"

#include <QObject>

#include <memory>

class AgentSetup;
class BrowserTabs;
class ClipboardService;
class CustomWidgetStore;
class Defaults;
class NotchModel;
class PaneHost;
class PaneSecrets;
class PasteKeyboard;
class SettingsHost;
class SettingsProbe;
class UsageStore;

// Makes the settings window's controller and the panes' view-models with what they work on, the
// user's settings among them, one per showing of a pane: a pane view asks for its model when it
// is built and hands itself as the owner, so the model (its checks and timers) lives exactly as
// long as the pane shows. The application, renders and tests each give their own collaborators;
// `host` and `settingsHost` are the running application, or none.
class SettingsPanes final : public QObject {
    Q_OBJECT
public:
    struct Parts {
        NotchModel& model;
        CustomWidgetStore& custom;
        UsageStore& usage;
        AgentSetup& setup;
        Defaults& defaults;
        PaneSecrets& secrets;
        PasteKeyboard& keyboard;
        ClipboardService& clipboard;
        BrowserTabs& browserTabs;
        PaneHost* host = nullptr;
        SettingsHost* settingsHost = nullptr;
    };

    explicit SettingsPanes(Parts parts, QObject* parent = nullptr);
    ~SettingsPanes() override;

    // For views drawn without the application (renders, tests of the window), on `defaults`: the
    // stores given are used, each one missing is made and owned here; the keyring, keyboard,
    // clipboard and browser layers are the system's, and there is no host.
    static SettingsPanes* withoutApp(Defaults& defaults, NotchModel* model, CustomWidgetStore* custom,
                                     UsageStore* usage, AgentSetup* setup);

    // The window's controller, owned by the window's view.
    Q_INVOKABLE SettingsController* controller(QObject* owner);
    // The General pane's model, under the window's controller.
    Q_INVOKABLE GeneralPaneModel* general(QObject* owner, SettingsController* controller);
    Q_INVOKABLE TabsPaneModel* tabs(QObject* owner);
    Q_INVOKABLE AgentsPaneModel* agents(QObject* owner);
    Q_INVOKABLE UsagePaneModel* usage(QObject* owner);
    Q_INVOKABLE ClipboardPaneModel* clipboard(QObject* owner);
    Q_INVOKABLE LaterPaneModel* later(QObject* owner);
    // The settings the panes show as they are stored (`HALVANE_PANE_SETTING`), for their controls.
    Q_INVOKABLE SettingValues* values(QObject* owner);

private:
    Parts m_parts;
    std::unique_ptr<SettingsProbe> m_probe; // the system's checks
};
