pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Halvane

// The Agents page: one row per coding agent with its state and the button for the next step,
// what happens when an agent needs the user, and the cmux password.
ColumnLayout {
    id: pane
    required property SettingsController controller
    readonly property AgentsPaneModel model: SettingsPanes.agents(pane)
    readonly property SettingValues values: SettingsPanes.values(pane)
    spacing: 22

    Connections {
        target: pane.model
        function onToast(text: string) { pane.controller.toast = text }
    }

    SettingsGroup {
        label: "Connections"
        note: "Connecting writes Halvane's hook into the agent's config, saving a `.halvane-backup` copy first. Without it the notch still sees agents working, but not when they need you."
        Repeater {
            model: pane.model.rows
            delegate: ColumnLayout {
                id: agent
                required property int index
                required property agentRow modelData
                Layout.fillWidth: true
                Layout.fillHeight: false
                spacing: 0

                SettingsDivider { visible: agent.index > 0 }
                SettingsRow {
                    title: agent.modelData.title
                    subtitle: agent.modelData.subtitle
                    textFormat: Text.PlainText
                    leading: AgentIcon {
                        kind: agent.modelData.kind
                        size: 28
                    }
                    SettingsStatusPill {
                        text: agent.modelData.status
                        tone: agent.modelData.tone
                    }
                    Button {
                        text: agent.modelData.button
                        onClicked: pane.model.act(agent.modelData.kind)
                    }
                }
            }
        }
    }

    SettingsGroup {
        label: "When an agent needs you"
        SettingsRow {
            title: "Answer from the notch"
            subtitle: "Allow, Always or Deny Claude Code permission requests and Allow or Deny Codex ones, with the command or diff shown"
            SettingsToggle {
                isOn: pane.model.answerFromNotch
                onToggled: pane.model.answerFromNotch = isOn
            }
        }
        SettingsDivider { }
        SettingsRow {
            title: "Open the notch"
            subtitle: "Briefly, on the Agents tab"
            SettingsToggle {
                readonly property SettingValue setting: pane.values.of("peekOnApproval")
                isOn: setting.value
                onToggled: setting.value = isOn
            }
        }
        SettingsDivider { }
        SettingsRow {
            title: "Play a sound"
            SettingsToggle {
                readonly property SettingValue setting: pane.values.of("approvalSound")
                isOn: setting.value
                onToggled: setting.value = isOn
            }
        }
    }

    // cmux ships for another system; the group shows only where its tool is installed.
    SettingsGroup {
        visible: pane.model.cmuxFound
        label: "Terminals"
        note: "Clicking a session opens its exact tab in cmux only in cmux's Password mode; without it Halvane brings cmux to the front but can't pick the tab."
        SettingsRow {
            title: "cmux tab switching"
            subtitle: "Same password as cmux › Settings › Automation › Password. Stored in your keyring."
            TextField {
                id: cmux
                width: 150
                placeholderText: "Password"
                echoMode: TextInput.Password
                text: pane.model.cmuxPassword
                onAccepted: pane.model.saveCmux(cmux.text)
            }
            Button {
                text: "Save"
                onClicked: pane.model.saveCmux(cmux.text)
            }
        }
    }
}
