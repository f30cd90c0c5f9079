import QtQuick
import Halvane

// One toolbar or inspector button: an optional symbol and a title, the help text as a tooltip;
// the prominent one is filled with the accent colour.
Rectangle {
    id: button
    property string title
    property string symbol
    property string help
    property bool prominent: false
    property bool small: false
    signal clicked()

    implicitWidth: row.implicitWidth + (small ? 16 : 20)
    implicitHeight: small ? 24 : 30
    radius: 7
    opacity: enabled ? 1 : 0.4
    color: prominent ? (area.pressed ? "#0060d0" : "#0a84ff")
                     : (area.pressed ? Qt.rgba(1, 1, 1, 0.16) : area.hovered ? Qt.rgba(1, 1, 1, 0.1) : Qt.rgba(1, 1, 1, 0.05))

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 5
        SymbolImage {
            visible: button.symbol.length > 0
            anchors.verticalCenter: parent.verticalCenter
            name: button.symbol
            size: 13
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: button.title
            color: "white"
            font.pointSize: button.small ? 8.625 : 9.375
            font.weight: button.prominent ? Font.DemiBold : Font.Medium
        }
    }
    KeyTap {
        id: area
        onClicked: button.clicked()
    }
    PanelToolTip {
        text: button.help
        delay: 600
    }
}
