import QtQuick
import QtQuick.Controls

// One entry of a NotchMenu.
MenuItem {
    id: item
    implicitHeight: 24
    contentItem: Text {
        leftPadding: 6
        text: item.text
        color: item.enabled ? "white" : Qt.rgba(1, 1, 1, 0.35)
        font.pixelSize: 13
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        radius: 6
        color: item.highlighted ? Qt.rgba(0.25, 0.45, 1, 0.9) : "transparent"
    }
}
