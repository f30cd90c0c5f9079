import QtQuick
import Halvane

// One side of the Studio's Gallery / Build with AI switch; the sliding highlight is drawn by the
// switch behind it.
Item {
    id: mode
    property string title
    property string symbol
    property bool on: false
    signal clicked()

    implicitWidth: label.implicitWidth + 18
    implicitHeight: label.implicitHeight + 8
    scale: area.pressed ? 0.92 : 1
    Behavior on scale { SpringAnimation { spring: 8; damping: 0.6 } }

    Row {
        id: label
        anchors.centerIn: parent
        spacing: 4
        SymbolImage {
            anchors.verticalCenter: parent.verticalCenter
            name: mode.symbol
            size: 10.5
            tint: mode.on ? "white" : Qt.rgba(1, 1, 1, 0.55)
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: mode.title
            color: mode.on ? "white" : Qt.rgba(1, 1, 1, 0.55)
            font.pixelSize: 11
            font.weight: Font.DemiBold
        }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: mode.clicked()
    }
}
