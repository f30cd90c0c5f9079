import QtQuick
import QtQuick.Controls
import Halvane

// A menu drawn in the notch's dark look (it opens inside the notch window).
Menu {
    // The window holds the open panel at its top centre and, around it, room for the panel's
    // shadow that takes no pointer; the panel's sides lie inside the flare of its top corners.
    // The menu stays on the panel, opening upward or moved in where it would leave it, so every
    // item is under the pointer that reaches for it.
    topMargin: 4
    leftMargin: NotchGeometry.windowMargin.width / 2 + NotchGeometry.openTopRadius + 4
    rightMargin: NotchGeometry.windowMargin.width / 2 + NotchGeometry.openTopRadius + 4
    bottomMargin: NotchGeometry.windowMargin.height + 4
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
