import QtQuick
import QtQuick.Window

Window {
    id: root
    visible: true
    color: "transparent"
    flags: Qt.Tool | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint
    width: 200
    height: 32
    title: "Halvane"

    Rectangle {
        anchors.fill: parent
        color: "black"
        radius: 10
    }
}
