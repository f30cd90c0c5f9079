pragma ComponentBehavior: Bound
import QtQuick
import Halvane

// One pack on the packs step: its icon tile and check mark, title, description and its first
// four tabs. A tap adds the pack to the choice or takes it out.
Item {
    id: card
    required property string pack
    required property bool on
    signal toggle()

    required property packInfo info
    readonly property color tint: info.tint
    function fade(c: color, a: real): color { return Qt.rgba(c.r, c.g, c.b, a) }

    implicitHeight: Math.max(150, content.implicitHeight + 28)
    scale: area.hovered ? 1.015 : 1
    Behavior on scale { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }

    // The glow under a chosen card; cosmetic.
    Rectangle {
        visible: card.on
        x: 4
        y: 6
        width: card.width - 8
        height: card.height - 4
        radius: 18
        color: card.fade(card.tint, 0.18)
    }
    Rectangle {
        anchors.fill: parent
        radius: 18
        color: card.on ? Qt.rgba(1, 1, 1, 0.1) : Qt.rgba(1, 1, 1, area.hovered ? 0.07 : 0.045)
        border.width: card.on ? 1.5 : 1
        border.color: card.on ? card.fade(card.tint, 0.8) : Qt.rgba(1, 1, 1, 0.1)
        gradient: Gradient {
            orientation: Gradient.Vertical
            GradientStop { position: 0; color: card.on ? card.fade(card.tint, 0.28) : "transparent" }
            GradientStop { position: 1; color: card.on ? card.fade(card.tint, 0.05) : "transparent" }
        }
    }
    Column {
        id: content
        x: 14
        y: 14
        width: card.width - 28
        spacing: 9
        Item {
            width: parent.width
            height: 34
            Rectangle {
                width: 34
                height: 34
                radius: 10
                color: card.on ? card.tint : card.fade(card.tint, 0.16)
                SymbolImage {
                    anchors.centerIn: parent
                    name: card.info.symbol
                    size: 16
                    tint: card.on ? "white" : card.tint
                }
            }
            Rectangle {
                anchors.right: parent.right
                width: 20
                height: 20
                radius: 10
                color: card.on ? card.tint : "transparent"
                border.width: 1.5
                border.color: card.on ? "transparent" : Qt.rgba(1, 1, 1, 0.3)
                SymbolImage {
                    anchors.centerIn: parent
                    visible: card.on
                    name: "checkmark"
                    size: 10
                    tint: "white"
                }
            }
        }
        Text {
            text: card.info.title
            color: "white"
            font.pixelSize: 15
            font.weight: Font.DemiBold
        }
        Text {
            width: parent.width
            text: card.info.subtitle
            color: Qt.rgba(1, 1, 1, 0.62)
            font.pixelSize: 12
            wrapMode: Text.WordWrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        Row {
            spacing: 4
            Repeater {
                model: Math.min(card.info.tabKeys.length, 4)
                delegate: Rectangle {
                    id: dot
                    required property int index
                    readonly property string modelData: card.info.tabKeys[index]
                    width: 20
                    height: 20
                    radius: 10
                    color: Qt.rgba(1, 1, 1, 0.08)
                    SymbolImage {
                        anchors.centerIn: parent
                        name: NotchModel.tabFor(dot.modelData).symbol
                        size: 10
                        tint: Qt.rgba(1, 1, 1, 0.75)
                    }
                }
            }
        }
    }
    KeyTap {
        id: area
        ringRadius: 18
        onClicked: card.toggle()
    }
}
