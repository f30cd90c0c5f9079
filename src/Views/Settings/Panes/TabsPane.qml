pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Halvane

// The Tabs & Widgets page: the notch's tabs with their order and switches, the keys the widgets
// declare, and the ways to get, build, run and teach widgets.
ColumnLayout {
    id: pane
    required property SettingsController controller
    readonly property TabsPaneModel model: SettingsPanes.tabs(pane)
    spacing: 22

    Connections {
        target: pane.model
        function onToast(text: string) { pane.controller.toast = text }
    }

    SettingsGroup {
        label: "Tabs in the notch"
        note: "Turn tabs on or off and change their order. Right-click a tab in the notch for the same options."
        Repeater {
            model: pane.model.tabs
            delegate: TabRow { paneModel: pane.model }
        }
    }

    SettingsGroup {
        visible: pane.model.hasKeys
        label: "Widget keys"
        note: "Stored in your keyring (service “halvane”), the same as `brask secret set`. Widgets get them as environment variables; they're never written to the widget folder."
        Repeater {
            model: pane.model.keys
            delegate: SecretSettingsRow { paneModel: pane.model }
        }
    }

    SettingsGroup {
        label: "Custom widgets"
        note: "A widget is a folder in `~/.halvane/widgets` with a `widget.json` and a script; what the script prints becomes the UI."
        SettingsRow {
            title: "Widget gallery"
            subtitle: "Weather, stocks, crypto, scores, website status and more. No setup"
            Button {
                text: "Browse Gallery…"
                onClicked: pane.model.browseGallery()
            }
        }
        SettingsDivider { }
        SettingsRow {
            title: "Build your own"
            subtitle: "Describe it; your coding agent builds and checks it"
            Button {
                text: "New Widget…"
                onClicked: pane.model.newWidget()
            }
        }
        SettingsDivider { }
        SettingsRow {
            title: "Widgets folder"
            subtitle: "~/.halvane/widgets"
            textFormat: Text.PlainText
            Button {
                text: "Open"
                onClicked: pane.model.openWidgetsFolder()
            }
            Button {
                text: "Run All"
                onClicked: pane.model.runAll()
            }
        }
        SettingsDivider { }
        SettingsRow {
            title: "Agent skill"
            subtitle: "Teach Claude Code, Codex and OpenCode to build widgets anywhere"
            Button {
                text: "Install Skill"
                onClicked: pane.model.installSkill()
            }
        }
    }
}
