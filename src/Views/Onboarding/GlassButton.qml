import QtQuick
import Halvane

// The welcome window's button: a white capsule with a dark label and a soft glow for the main
// action (`prominent`), a translucent capsule otherwise. Shrinks to 0.96 while pressed; drawn
// at 0.4 when disabled. `symbol` trails the text.
Item {
    id: button
    property string text
    property string symbol
    property bool prominent: false
    property bool large: false
    property real labelWidth: 0 // a fixed frame for the label; 0 fits the text
    signal clicked()

    readonly property color fg: prominent ? "black" : "white"
    implicitWidth: Math.max(labelWidth, row.implicitWidth) + (large ? 40 : 28)
    implicitHeight: row.implicitHeight + (large ? 22 : 16)
    width: implicitWidth
    height: implicitHeight
    opacity: enabled ? 1 : 0.4
    scale: area.pressed ? 0.96 : 1
    Behavior on scale { SpringAnimation { spring: 6; damping: 0.7 } }

    // The glow of the main action; cosmetic (the software renderer leaves it out).
    Rectangle {
        visible: button.prominent
        anchors.fill: parent
        anchors.margins: -4
        radius: height / 2
        color: Qt.rgba(1, 1, 1, 0.08)
    }
    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: button.prominent ? "white" : Qt.rgba(1, 1, 1, area.hovered ? 0.14 : 0.1)
        border.width: 1
        border.color: button.prominent ? "transparent" : Qt.rgba(1, 1, 1, 0.14)
    }
    Row {
        id: row
        anchors.centerIn: parent
        spacing: 6
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: button.text
            color: button.fg
            font.pixelSize: button.large ? 15 : 13
            font.weight: Font.DemiBold
        }
        SymbolImage {
            visible: button.symbol.length > 0
            anchors.verticalCenter: parent.verticalCenter
            name: button.symbol
            tint: button.fg
            size: button.large ? 12 : 11
        }
    }
    KeyTap {
        id: area
        ringRadius: button.height / 2
        enabled: button.enabled
        onClicked: button.clicked()
    }
}
