import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Halvane

// One tab of the notch in the settings: its icon and title, a widget's menu, the two buttons that
// move it, and its switch. Every row but the first has a hairline above it.
ColumnLayout {
    id: tabRow
    required property int index
    required property string title
    required property string subtitle
    required property string symbol
    required property bool isWidget
    required property bool shown
    required property bool canMoveUp
    required property bool canMoveDown
    property TabsPaneModel paneModel
    Layout.fillWidth: true
    Layout.fillHeight: false
    spacing: 0

    HoverHandler { id: hover }

    SettingsDivider { visible: tabRow.index > 0 }
    SettingsRow {
        title: tabRow.title
        subtitle: tabRow.subtitle
        leading: SettingsIconTile {
            symbol: tabRow.symbol
            tint: tabRow.isWidget ? "#AF52DE" : SettingsColor.accent
            size: 26
        }

        Button {
            id: more
            objectName: "tabRowMenu"
            visible: tabRow.isWidget
            flat: true
            padding: 2
            contentItem: SymbolImage {
                name: "ellipsis.circle"
                size: 15
                tint: SettingsColor.secondary
            }
            onClicked: widgetMenu.popup()

            Menu {
                id: widgetMenu
                MenuItem {
                    text: "Edit with Agent…"
                    onTriggered: tabRow.paneModel.editWithAgent(tabRow.index)
                }
                MenuItem {
                    text: "Open in Editor"
                    onTriggered: tabRow.paneModel.openInEditor(tabRow.index)
                }
                MenuItem {
                    text: "Show in Files"
                    onTriggered: tabRow.paneModel.showInFiles(tabRow.index)
                }
                MenuSeparator { }
                MenuItem {
                    text: "Remove Widget…"
                    onTriggered: tabRow.paneModel.removeWidget(tabRow.index)
                }
            }
        }
        Row {
            opacity: hover.hovered ? 1 : 0.3
            spacing: 2
            Button {
                objectName: "tabMoveUp"
                enabled: tabRow.canMoveUp
                flat: true
                padding: 3
                contentItem: SymbolImage {
                    name: "chevron.up"
                    size: 11
                    tint: SettingsColor.text
                }
                ToolTip.visible: hovered
                ToolTip.text: "Move in the notch"
                onClicked: tabRow.paneModel.move(tabRow.index, -1)
            }
            Button {
                objectName: "tabMoveDown"
                enabled: tabRow.canMoveDown
                flat: true
                padding: 3
                contentItem: SymbolImage {
                    name: "chevron.down"
                    size: 11
                    tint: SettingsColor.text
                }
                ToolTip.visible: hovered
                ToolTip.text: "Move in the notch"
                onClicked: tabRow.paneModel.move(tabRow.index, 1)
            }
        }
        SettingsToggle {
            isOn: tabRow.shown
            onToggled: tabRow.paneModel.setShown(tabRow.index, isOn)
        }
    }
}
