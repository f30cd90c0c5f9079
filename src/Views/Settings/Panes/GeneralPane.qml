pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Fusion
import QtQuick.Layouts
import QtQuick.Templates as T
import Halvane

// The General page: starting at login, what shows beside the notch, the open notch's size,
// background and hover, the display it lives on, the global keys, and an overview of three other
// pages with their live status.
ColumnLayout {
    id: pane
    required property SettingsController controller
    spacing: 22

    readonly property GeneralPaneModel general: SettingsPanes.general(pane, pane.controller)

    SettingsGroup {
        label: "Startup"
        SettingsRow {
            title: "Launch at login"
            subtitle: "Works best when Halvane is installed, not run from a build folder."
            SettingsToggle {
                isOn: pane.general.launchAtLogin
                onToggled: pane.general.launchAtLogin = isOn
            }
        }
        SettingsDivider { }
        SettingsRow {
            title: "Now playing beside the notch"
            subtitle: "Artwork and a visualizer while music plays."
            SettingsToggle {
                isOn: pane.general.showMediaLive
                onToggled: pane.general.showMediaLive = isOn
            }
        }
        SettingsDivider { }
        SettingsRow {
            title: "Welcome & setup"
            subtitle: "Pick your packs again and check permissions."
            Button {
                text: "Show Welcome…"
                onClicked: pane.general.showWelcome()
            }
        }
    }

    SettingsGroup {
        label: "Appearance"
        SettingsRow {
            title: "Size"
            subtitle: "Large also makes the text bigger"
            Row {
                id: sizes
                readonly property list<string> names: ["Compact", "Standard", "Large"]
                readonly property list<real> values: [0.9, 1.0, 1.15]
                ButtonGroup { id: sizeGroup }
                Repeater {
                    model: 3
                    Button {
                        required property int index
                        text: sizes.names[index]
                        checkable: true
                        // The nearest size is chosen, also for a measure written by hand between
                        // them (the edges halfway between two sizes).
                        checked: index === (pane.general.scale < 0.95 ? 0 : pane.general.scale < 1.075 ? 1 : 2)
                        ButtonGroup.group: sizeGroup
                        onClicked: pane.general.scale = sizes.values[index]
                    }
                }
            }
        }
        SettingsDivider { }
        SettingsRow {
            title: "Background"
            subtitle: "Of the open notch. Closed, it stays black"
            Row {
                spacing: 8
                Repeater {
                    model: pane.general.styles
                    // A button, so Tab reaches it and Space or Return picks it, as a click does.
                    T.AbstractButton {
                        id: swatch
                        required property string modelData
                        readonly property bool chosen: pane.general.style === swatch.modelData
                        objectName: "styleSwatch"
                        width: 24
                        height: 24
                        Accessible.name: pane.general.styleName(swatch.modelData)
                        onClicked: pane.general.style = swatch.modelData
                        Keys.onReturnPressed: swatch.clicked()
                        Keys.onEnterPressed: swatch.clicked()
                        Rectangle {
                            anchors.centerIn: parent
                            width: 20
                            height: 20
                            radius: 10
                            color: pane.general.styleColor(swatch.modelData)
                            border.width: 0.5
                            border.color: Qt.rgba(SettingsColor.text.r, SettingsColor.text.g, SettingsColor.text.b, 0.25)
                        }
                        // The ring shows on the current style only.
                        Rectangle {
                            anchors.fill: parent
                            radius: 12
                            color: "transparent"
                            border.width: 2
                            border.color: swatch.chosen ? SettingsColor.accent : "transparent"
                        }
                        ToolTip.visible: swatch.hovered
                        ToolTip.text: pane.general.styleName(swatch.modelData)
                    }
                }
            }
        }
        SettingsDivider { }
        SettingsRow {
            objectName: "openOnHoverRow"
            title: "Open on hover"
            subtitle: pane.general.hoverSubtitle
            ComboBox {
                id: delayPicker
                anchors.verticalCenter: parent.verticalCenter
                visible: pane.general.openOnHover
                implicitContentWidthPolicy: ComboBox.WidestText
                readonly property list<real> values: [0.05, 0.15, 0.45]
                model: ["Instantly", "Quickly", "After a pause"]
                // The nearest delay is chosen, also for one written by hand between them.
                currentIndex: pane.general.hoverDelay < 0.1 ? 0 : pane.general.hoverDelay < 0.3 ? 1 : 2
                onActivated: index => pane.general.hoverDelay = delayPicker.values[index]
            }
            SettingsToggle {
                anchors.verticalCenter: parent.verticalCenter
                isOn: pane.general.openOnHover
                onToggled: pane.general.openOnHover = isOn
            }
        }
    }

    SettingsGroup {
        label: "Displays"
        note: "On screens without a notch, Halvane shows a slim bar at the top centre that opens the same way."
        SettingsRow {
            title: "Show the notch on"
            subtitle: pane.general.displaySubtitle
            ComboBox {
                readonly property list<string> values: ["follow", "builtin"]
                implicitContentWidthPolicy: ComboBox.WidestText
                model: ["Screen with the pointer", "Built-in display only"]
                currentIndex: pane.general.notchDisplay === "follow" ? 0 : 1
                onActivated: index => pane.general.notchDisplay = values[index]
            }
        }
        SettingsDivider { }
        SettingsRow {
            title: "Hide over full-screen apps"
            subtitle: pane.general.fullScreenSubtitle
            SettingsToggle {
                isOn: pane.general.hideInFullScreen
                onToggled: pane.general.hideInFullScreen = isOn
            }
        }
    }

    // A global combination's key caps where the session binds it and the app holds it; where
    // nothing binds it until the user binds a key in the desktop's settings, or another program
    // holds it, the row says so in their place.
    component BoundKeys: Item {
        id: bound
        property list<string> keys
        property string keysName // the key caps' object name
        property bool held: true
        readonly property bool works: pane.general.keysBound && held
        implicitWidth: works ? combo.implicitWidth : unbound.implicitWidth
        implicitHeight: works ? combo.implicitHeight : unbound.implicitHeight
        KeyCombo {
            id: combo
            objectName: bound.keysName
            visible: bound.works
            keys: bound.keys
        }
        Text {
            id: unbound
            objectName: "unboundKey"
            visible: !bound.works
            text: pane.general.keysBound ? "Held by another app" : "Not bound"
            font.pixelSize: 12
            color: SettingsColor.secondary
        }
    }

    SettingsGroup {
        label: "Keyboard shortcuts"
        SettingsRow {
            title: "Open or close the notch"
            subtitle: "Hovering over the notch opens it too"
            BoundKeys { keysName: "toggleKeys"; keys: ["Ctrl", "Alt", "Space"]; held: pane.general.toggleKeyHeld }
        }
        SettingsDivider { }
        SettingsRow {
            objectName: "cycleKeyRow"
            title: "Paste from clipboard history"
            subtitle: pane.general.cycleSubtitle
            BoundKeys { keysName: "cycleKeys"; keys: ["Super", "Shift", "V"] }
        }
        SettingsDivider { }
        SettingsRow {
            title: "Save to Later"
            subtitle: "Opens Later, ready to type or paste a link"
            BoundKeys { keysName: "laterKeys"; keys: ["Ctrl", "Alt", "L"]; held: pane.general.laterKeyHeld }
        }
        SettingsDivider { }
        SettingsRow {
            title: "Close the notch"
            Keycap { text: "Esc" }
        }
    }

    // On Wayland the desktop binds the global keys: how to bind one to the toggle command.
    ColumnLayout {
        objectName: "desktopKeys"
        visible: pane.general.keysNote !== ""
        Layout.fillWidth: true
        spacing: 8
        SettingsNote {
            objectName: "desktopKeysNote"
            text: pane.general.keysNote
        }
        TextEdit {
            objectName: "desktopKeysLine"
            visible: pane.general.keysBindLine !== ""
            Layout.fillWidth: true
            text: pane.general.keysBindLine
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            font.family: "monospace"
            font.pixelSize: 11
            color: SettingsColor.secondary
        }
        Button {
            objectName: "desktopKeysAdd"
            visible: pane.general.canAddDesktopShortcut
            text: "Add Ctrl+Alt+Space to the Desktop"
            onClicked: pane.general.addDesktopShortcut()
        }
    }

    SettingsGroup {
        label: "Overview"
        OverviewRow {
            title: "Agents"
            subtitle: "Claude Code, Codex and OpenCode"
            pillText: pane.general.agentsPill
            pillTone: pane.general.agentsTone
            onClicked: pane.general.go("agents")
        }
        SettingsDivider { }
        OverviewRow {
            title: "Custom widgets"
            subtitle: "Built by your coding agent"
            pillText: pane.general.widgetsPill
            pillTone: pane.general.widgetsTone
            onClicked: pane.general.go("tabs")
        }
        SettingsDivider { }
        OverviewRow {
            title: "Accessibility"
            subtitle: "Pasting from clipboard history"
            pillText: pane.general.pastePill
            pillTone: pane.general.pasteTone
            onClicked: pane.general.go("clipboard")
        }
    }
}
