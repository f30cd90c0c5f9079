import QtQuick
import Halvane

// The one view of the notch panel: the black notch-shaped surface with, while open, the open
// notch, and while closed, the live activity of highest priority beside the notch.
Item {
    id: root
    readonly property bool expanded: NotchModel.expanded
    readonly property var live: expanded ? null : LiveActivities.current
    readonly property size notch: NotchModel.notchSize
    readonly property real scaleFactor: NotchModel.scale
    readonly property real surfaceWidth: expanded ? 680 * scaleFactor : notch.width + 16 + (live ? 208 : 0)
    readonly property real surfaceHeight: expanded ? 300 * scaleFactor : notch.height

    NotchShape {
        id: surface
        anchors.top: parent.top
        anchors.horizontalCenter: parent.horizontalCenter
        width: root.surfaceWidth
        height: root.surfaceHeight
        topRadius: root.expanded ? 12 : 8
        bottomRadius: root.expanded ? 28 * root.scaleFactor : (root.live ? 13 : 10)
        fillColor: root.expanded ? NotchModel.openColor : "black"

        Behavior on width { NumberAnimation { duration: root.expanded ? 420 : 320; easing.type: Easing.OutBack; easing.overshoot: 0.6 } }
        Behavior on height { NumberAnimation { duration: root.expanded ? 420 : 320; easing.type: Easing.OutBack; easing.overshoot: 0.6 } }

        TapHandler {
            enabled: !root.expanded
            onTapped: App.expandFromTap()
        }
    }

    Loader {
        active: root.expanded
        anchors.top: parent.top
        anchors.horizontalCenter: parent.horizontalCenter
        width: root.surfaceWidth - 24 * root.scaleFactor
        height: root.surfaceHeight
        sourceComponent: Item {
            ExpandedView {
                anchors.top: parent.top
                anchors.horizontalCenter: parent.horizontalCenter
                scale: root.scaleFactor
                transformOrigin: Item.Top
                opacity: 0
                Component.onCompleted: opacity = 1
                Behavior on opacity { NumberAnimation { duration: 180 } }
            }
        }
    }

    Loader {
        active: root.live !== null && root.live !== undefined
        anchors.top: parent.top
        anchors.horizontalCenter: parent.horizontalCenter
        width: root.surfaceWidth - 16
        height: root.notch.height
        sourceComponent: LiveActivityView {
            live: root.live
            notchWidth: root.notch.width
            side: NotchModel.liveSide
        }
    }
}
