import QtQuick

// A PNG file icon that flies into the notch when `landed` turns true (up and left, straightening,
// shrinking and fading) and comes back to its tilted place when it turns false.
Item {
    id: file
    property bool landed: false
    width: 26
    height: 32
    transform: Translate {
        x: file.landed ? 0 : 90
        y: file.landed ? -40 : 70
        Behavior on x { NumberAnimation { duration: 700; easing.type: Easing.OutCubic } }
        Behavior on y { NumberAnimation { duration: 700; easing.type: Easing.OutCubic } }
    }
    rotation: landed ? 0 : -12
    scale: landed ? 0.6 : 1
    opacity: landed ? 0 : 1
    Behavior on rotation { NumberAnimation { duration: 700; easing.type: Easing.OutCubic } }
    Behavior on scale { NumberAnimation { duration: 700; easing.type: Easing.OutCubic } }
    Behavior on opacity { NumberAnimation { duration: 400 } }

    Rectangle {
        anchors.fill: parent
        radius: 4
        gradient: Gradient {
            GradientStop { position: 0; color: "white" }
            GradientStop { position: 1; color: Qt.rgba(0.85, 0.85, 0.85, 1) }
        }
    }
    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 4
        width: badge.implicitWidth + 6
        height: badge.implicitHeight + 2
        radius: 2
        color: "#64d2ff"
        Text { id: badge; anchors.centerIn: parent; text: "PNG"; color: "white"; font.pixelSize: 7; font.weight: Font.Black }
    }
}
