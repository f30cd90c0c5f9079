import QtQuick
import Halvane

// A push button of the feedback form: a rounded label, filled with the accent colour for the main
// action (`prominent`); drawn at 0.4 when disabled.
Item {
    id: button
    property string text
    property bool prominent: false
    signal clicked()

    implicitWidth: label.implicitWidth + 28
    implicitHeight: 28
    opacity: enabled ? 1 : 0.4

    Rectangle {
        anchors.fill: parent
        radius: 6
        color: button.prominent ? "#0a84ff" : Qt.rgba(1, 1, 1, area.pressed ? 0.2 : 0.12)
        border.width: button.prominent ? 0 : 1
        border.color: Qt.rgba(1, 1, 1, 0.12)
    }
    Text {
        id: label
        anchors.centerIn: parent
        text: button.text
        textFormat: Text.PlainText
        color: "white"
        font.pixelSize: 13
        font.weight: button.prominent ? Font.DemiBold : Font.Normal
    }
    KeyTap {
        id: area
        onClicked: button.clicked()
    }
}
