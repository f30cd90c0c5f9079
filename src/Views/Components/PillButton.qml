import QtQuick
import QtQuick.Controls

// A capsule button: the title in 11.5 semibold on the tint, a little brighter under the pointer,
// shrinking to 92 % while pressed.
Item {
    id: pill
    property string title
    property color tint: Qt.rgba(1, 1, 1, 0.14)
    property color fg: "white"
    property string tooltip
    signal clicked()

    implicitWidth: label.implicitWidth + 22
    implicitHeight: label.implicitHeight + 10
    width: implicitWidth
    height: implicitHeight
    scale: area.pressed ? 0.92 : 1
    Behavior on scale { SpringAnimation { spring: 8; damping: 0.6 } }

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: area.containsMouse ? Qt.lighter(pill.tint, 1.08) : pill.tint
        border.color: Qt.rgba(1, 1, 1, 0.1)
        border.width: 0.5
        Behavior on color { ColorAnimation { duration: 120; easing.type: Easing.OutQuad } }
    }
    Text {
        id: label
        anchors.centerIn: parent
        text: pill.title
        color: pill.fg
        font.pixelSize: 12
        font.weight: Font.DemiBold
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: pill.clicked()
    }
    PanelToolTip {
        text: pill.tooltip
        delay: 600
    }
}
