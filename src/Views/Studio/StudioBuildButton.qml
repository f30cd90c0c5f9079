import QtQuick
import Halvane

// The Studio's start button: the wand, the title and the Return hint on a purple-to-pink capsule,
// faded and silent while there is nothing to build.
Item {
    id: button
    property string title
    signal clicked()

    implicitWidth: row.implicitWidth + 28
    implicitHeight: row.implicitHeight + 14
    opacity: enabled ? 1 : 0.4
    scale: area.pressed ? 0.92 : 1
    Behavior on scale { SpringAnimation { spring: 8; damping: 0.6 } }

    Rectangle { // the shadow
        visible: button.enabled
        anchors.fill: parent
        anchors.margins: -3
        radius: height / 2
        color: Qt.rgba(0.69, 0.32, 0.87, 0.25)
    }
    Rectangle {
        anchors.fill: parent
        radius: height / 2
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: "#AF52DE" }
            GradientStop { position: 1; color: "#FF2D55" }
        }
    }
    Row {
        id: row
        anchors.centerIn: parent
        spacing: 6
        SymbolImage {
            anchors.verticalCenter: parent.verticalCenter
            name: "wand.and.stars"
            size: 11
            tint: "white"
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: button.title
            color: "white"
            font.pixelSize: 12
            font.weight: Font.DemiBold
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "↵"
            color: Qt.rgba(1, 1, 1, 0.6)
            font.pixelSize: 11
            font.bold: true
        }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        enabled: button.enabled
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }
}
