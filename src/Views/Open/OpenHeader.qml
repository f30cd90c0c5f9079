pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Halvane

// The header row of the open notch, exactly as tall as the notch: what is shown on the left of
// the notch, the search pill and the menu on its right.
Item {
    id: header
    property string title
    property string symbol
    property string titleKey
    height: NotchModel.notchSize.height

    // The title cluster: left of the notch, clipped to the room it has.
    Item {
        id: cluster
        anchors.left: parent.left
        anchors.right: spacer.left
        anchors.top: parent.top
        anchors.topMargin: 2
        anchors.bottom: parent.bottom
        clip: true

        Row {
            id: titleRow
            x: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6
            opacity: 0.9
            SymbolImage {
                anchors.verticalCenter: parent.verticalCenter
                name: header.symbol
                size: 11
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: header.title
                color: "white"
                font.pixelSize: 13
                font.weight: Font.DemiBold
                elide: Text.ElideRight
                width: Math.min(implicitWidth, cluster.width - 30)
            }
        }
    }

    // A new title pushes in from the bottom.
    onTitleKeyChanged: push.restart()
    SequentialAnimation {
        id: push
        ParallelAnimation {
            NumberAnimation { target: titleRow; property: "anchors.verticalCenterOffset"; from: 10; to: 0; duration: 260; easing.type: Easing.OutCubic }
            NumberAnimation { target: titleRow; property: "opacity"; from: 0; to: 0.9; duration: 200 }
        }
    }

    // Keeps the title left of the notch and the controls right of it.
    Item {
        id: spacer
        anchors.horizontalCenter: parent.horizontalCenter
        width: NotchModel.notchSize.width + 10
        height: 1
    }

    Row {
        id: controls
        anchors.right: parent.right
        anchors.rightMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        anchors.verticalCenterOffset: 1
        spacing: 8

        // The search pill.
        Rectangle {
            id: pill
            anchors.verticalCenter: parent.verticalCenter
            width: pillRow.implicitWidth + 16
            height: pillRow.implicitHeight + 6
            radius: height / 2
            color: Qt.rgba(1, 1, 1, 0.07)
            scale: pillTap.pressed ? 0.92 : 1
            Behavior on scale { SpringAnimation { spring: 6; damping: 0.6 } }
            Row {
                id: pillRow
                anchors.centerIn: parent
                spacing: 4
                opacity: 0.5
                SymbolImage { anchors.verticalCenter: parent.verticalCenter; name: "magnifyingglass"; size: 9.5 }
                Text { anchors.verticalCenter: parent.verticalCenter; text: "Search"; color: "white"; font.pixelSize: 11; font.weight: Font.Medium }
                Text { anchors.verticalCenter: parent.verticalCenter; text: "Ctrl+K"; color: "white"; opacity: 0.7; font.pixelSize: 10; font.weight: Font.DemiBold }
            }
            TapHandler { id: pillTap; onTapped: CommandStore.toggle() }
            PanelToolTip {
                text: "Type anywhere in the open notch to search tabs, actions, agents, clipboard and more"
                delay: 600
            }
        }

        // The menu.
        Item {
            id: menuButton
            objectName: "headerMenuButton"
            anchors.verticalCenter: parent.verticalCenter
            width: 16
            height: 16
            SymbolImage {
                anchors.centerIn: parent
                name: "ellipsis.circle"
                size: 13
                opacity: 0.6
            }
            TapHandler { onTapped: menu.popup(menuButton, 0, menuButton.height + 4) }
            // The keys the menu shows beside its entries work in the open notch, the menu shut.
            Repeater {
                model: [App.NewWidget, App.Settings, App.Quit]
                delegate: Item {
                    id: keyed
                    required property int modelData
                    Shortcut {
                        sequence: App.shortcut(keyed.modelData)
                        onActivated: App.perform(keyed.modelData)
                    }
                }
            }
            NotchMenu {
                id: menu
                objectName: "headerMenu"
                NotchMenuItem {
                    text: "New Widget…"
                    shortcut: App.shortcut(App.NewWidget)
                    onTriggered: App.perform(App.NewWidget)
                }
                NotchMenuItem {
                    text: "Settings…"
                    shortcut: App.shortcut(App.Settings)
                    onTriggered: App.perform(App.Settings)
                }
                NotchMenuItem { text: "Open Widgets Folder"; onTriggered: App.perform(App.WidgetsFolder) }
                // Without a tray icon its other entries are reached from here.
                Instantiator {
                    // As a JS array: the list itself reached the Instantiator as an empty model.
                    model: Array.from(App.menuEntriesWithoutTray())
                    delegate: NotchMenuItem {
                        required property int modelData
                        objectName: "trayEntry"
                        text: App.title(modelData)
                        shortcut: App.shortcut(modelData)
                        onTriggered: App.perform(modelData)
                    }
                    onObjectAdded: (index, object) => menu.insertItem(3 + index, object)
                    onObjectRemoved: (index, object) => menu.removeItem(object)
                }
                MenuSeparator { contentItem: Rectangle { implicitHeight: 1; color: Qt.rgba(1, 1, 1, 0.12) } }
                NotchMenuItem {
                    text: "Quit Halvane"
                    shortcut: App.shortcut(App.Quit)
                    onTriggered: App.perform(App.Quit)
                }
            }
        }
    }
}
