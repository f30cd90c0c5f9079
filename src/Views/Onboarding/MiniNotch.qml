pragma ComponentBehavior: Bound

import QtQuick
import Halvane

// The miniature notch: a black notch shape that morphs between the six stages, with each
// stage's content fading and scaling in. Geometry, content identity and the tab bar's rules come
// from MiniNotchStages.
Item {
    id: notch
    property int stage: MiniNotchStages.Idle
    property var tabs: []          // tab keys of the open stage
    property string highlight: ""  // the tab drawn selected; empty selects the first

    readonly property miniStageGeometry shape: MiniNotchStages.geometry(stage)
    readonly property string key: MiniNotchStages.stageKey(stage, tabs)
    width: 330
    height: 132

    function fade(c: color, a: real): color { return Qt.rgba(c.r, c.g, c.b, a) }

    // Its shadow, for the open stages only; cosmetic.
    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        y: 6
        width: outline.width
        height: outline.height
        radius: notch.shape.bottomRadius
        color: Qt.rgba(0, 0, 0, 0.25 * notch.shape.shadow)
    }
    NotchShape {
        id: outline
        anchors.horizontalCenter: parent.horizontalCenter
        width: notch.shape.width
        height: notch.shape.height
        topRadius: notch.shape.topRadius
        bottomRadius: notch.shape.bottomRadius
        // A bounded morph: the outline is traced anew on every frame of it, so it must end.
        Behavior on width { NumberAnimation { duration: 450; easing.type: Easing.OutBack; easing.overshoot: 0.8 } }
        Behavior on height { NumberAnimation { duration: 450; easing.type: Easing.OutBack; easing.overshoot: 0.8 } }
    }

    Item {
        id: frame
        anchors.horizontalCenter: parent.horizontalCenter
        width: notch.shape.contentWidth
        height: notch.shape.height

        MiniStageContent {
            shown: notch.stage === MiniNotchStages.Music
            Row {
                x: 8
                width: parent.width - 16
                height: 22
                spacing: parent.width - 16 - 28
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 14
                    height: 14
                    radius: 3
                    gradient: Gradient {
                        GradientStop { position: 0; color: "#ff375f" }
                        GradientStop { position: 1; color: "#bf5af2" }
                    }
                }
                Equalizer {
                    anchors.verticalCenter: parent.verticalCenter
                    color: "#ff375f"
                    height: 10
                    scale: 0.7
                }
            }
        }
        MiniStageContent {
            shown: notch.stage === MiniNotchStages.Alert
            Item {
                x: 8
                width: parent.width - 16
                height: 22
                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 5
                    SymbolImage { anchors.verticalCenter: parent.verticalCenter; name: "calendar"; size: 9; tint: "#0a84ff" }
                    Text { anchors.verticalCenter: parent.verticalCenter; text: "Standup"; color: "white"; font.pixelSize: 9; font.weight: Font.DemiBold }
                }
                Rectangle {
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: join.implicitWidth + 12
                    height: join.implicitHeight + 4
                    radius: height / 2
                    color: "#0a84ff"
                    Text { id: join; anchors.centerIn: parent; text: "Join"; color: "black"; font.pixelSize: 8; font.bold: true }
                }
            }
        }
        MiniStageContent {
            shown: notch.stage === MiniNotchStages.Drop
            Row {
                y: 28
                spacing: 5
                Repeater {
                    model: ListModel {
                        ListElement { symbol: "arrow.triangle.2.circlepath"; title: "Convert"; accent: "#64d2ff" }
                        ListElement { symbol: "arrow.down.right.and.arrow.up.left"; title: "Compress"; accent: "#30d158" }
                        ListElement { symbol: "text.viewfinder"; title: "Copy text"; accent: "#ffd60a" }
                        ListElement { symbol: "wand.and.stars"; title: "Edit"; accent: "#0a84ff" }
                    }
                    delegate: Rectangle {
                        id: tile
                        required property string symbol
                        required property string title
                        required property color accent
                        readonly property bool marked: tile.title === "Compress"
                        width: (318 - 15) / 4
                        height: 70
                        radius: 7
                        color: marked ? notch.fade(tile.accent, 0.2) : Qt.rgba(1, 1, 1, 0.05)
                        border.width: 1
                        border.color: marked ? tile.accent : Qt.rgba(1, 1, 1, 0.2)
                        Column {
                            anchors.centerIn: parent
                            spacing: 3
                            SymbolImage {
                                anchors.horizontalCenter: parent.horizontalCenter
                                name: tile.symbol
                                size: 12
                                tint: tile.marked ? tile.accent : Qt.rgba(1, 1, 1, 0.7)
                            }
                            Text {
                                anchors.horizontalCenter: parent.horizontalCenter
                                text: tile.title
                                color: "white"
                                font.pixelSize: 7
                                font.weight: Font.DemiBold
                            }
                        }
                    }
                }
            }
        }
        MiniStageContent {
            shown: notch.stage === MiniNotchStages.Opened
            Column {
                anchors.horizontalCenter: parent.horizontalCenter
                y: 32
                spacing: 6
                SymbolImage { anchors.horizontalCenter: parent.horizontalCenter; name: "checkmark.circle.fill"; size: 30; tint: "#30d158" }
                Text { anchors.horizontalCenter: parent.horizontalCenter; text: "That's it!"; color: "white"; font.pixelSize: 11; font.bold: true }
            }
        }
        MiniStageContent {
            shown: notch.stage === MiniNotchStages.Open
            Column {
                y: 29
                width: parent.width
                spacing: 7
                Row {
                    id: bar
                    readonly property var shownTabs: MiniNotchStages.barTabs(notch.tabs)
                    readonly property int selected: MiniNotchStages.highlightIndex(shownTabs, notch.highlight)
                    height: 15
                    spacing: 3
                    Repeater {
                        model: bar.shownTabs
                        delegate: Rectangle {
                            id: item
                            required property string modelData
                            required property int index
                            readonly property bool lit: index === bar.selected
                            width: itemRow.implicitWidth + (lit ? 12 : 8)
                            height: 15
                            radius: 7.5
                            color: lit ? Qt.rgba(1, 1, 1, 0.16) : "transparent"
                            Row {
                                id: itemRow
                                anchors.centerIn: parent
                                spacing: 3
                                SymbolImage {
                                    anchors.verticalCenter: parent.verticalCenter
                                    name: NotchModel.tabFor(item.modelData).symbol
                                    size: 8.5
                                    tint: item.lit ? "white" : Qt.rgba(1, 1, 1, 0.5)
                                }
                                Text {
                                    anchors.verticalCenter: parent.verticalCenter
                                    visible: item.lit
                                    text: NotchModel.tabFor(item.modelData).title
                                    color: "white"
                                    font.pixelSize: 8
                                    font.weight: Font.DemiBold
                                }
                            }
                        }
                    }
                }
                Row {
                    spacing: 6
                    Repeater {
                        model: ["#ff9f0a", "#0a84ff", "#ff375f"]
                        delegate: Rectangle {
                            id: card
                            required property string modelData
                            width: (318 - 12) / 3
                            height: 64
                            radius: 7
                            color: Qt.rgba(1, 1, 1, 0.07)
                            Column {
                                x: 7
                                y: 7
                                spacing: 4
                                Rectangle { width: 22; height: 4; radius: 2; color: notch.fade(card.modelData, 0.8) }
                                Rectangle { width: 46; height: 3; radius: 1.5; color: Qt.rgba(1, 1, 1, 0.25) }
                                Rectangle { width: 34; height: 3; radius: 1.5; color: Qt.rgba(1, 1, 1, 0.15) }
                            }
                        }
                    }
                }
            }
        }
    }
}
