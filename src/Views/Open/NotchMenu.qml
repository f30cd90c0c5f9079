import QtQuick
import QtQuick.Controls

// A menu drawn in the notch's dark look (it opens inside the notch window).
Menu {
    padding: 4
    implicitWidth: 200
    background: Rectangle {
        implicitWidth: 200
        color: Qt.rgba(0.11, 0.11, 0.12, 0.98)
        radius: 10
        border.color: Qt.rgba(1, 1, 1, 0.12)
        border.width: 0.5
    }
}
