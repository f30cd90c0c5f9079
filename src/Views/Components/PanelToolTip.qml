import QtQuick
import QtQuick.Controls

// The help text of the item it is put in, drawn like the panel: white on the dark menu surface.
// It comes after `delay` while the pointer rests on the item and `when` holds, and goes on any
// press on the item (a click acts, a right-click opens a menu: the text would only cover what
// follows), not to come back until the pointer has left and returned.
Item {
    id: tip
    property string text
    property bool when: true
    property int delay: 600
    // Text.PlainText where the text comes from outside (a file name), so markup in it shows as is.
    property int textFormat: Text.AutoText
    readonly property bool shown: popup.visible

    anchors.fill: parent
    z: 1000

    // Set by a press, cleared when the pointer leaves.
    property bool dismissed: false

    // The delay is waited out here, not by the ToolTip: a view taken out of its window (a tab's
    // view replaced) lives on a moment with its hover as it was, and the ToolTip's own delay
    // would then open it with no window to show in. This timer's handler goes with the view.
    readonly property bool wanted: hover.hovered && tip.when && !tip.dismissed && tip.text.length > 0
    property bool due: false
    onWantedChanged: if (!wanted) due = false
    Timer {
        interval: tip.delay
        running: tip.wanted && !tip.due
        onTriggered: tip.due = true
    }

    HoverHandler {
        id: hover
        onHoveredChanged: if (!hovered) tip.dismissed = false
    }
    // A passive watcher: it sees every press without taking it from the item below.
    PointHandler {
        acceptedButtons: Qt.LeftButton | Qt.RightButton | Qt.MiddleButton
        onActiveChanged: if (active) tip.dismissed = true
    }

    ToolTip {
        id: popup
        parent: tip
        text: tip.text
        visible: tip.wanted && tip.due
        padding: 0
        topPadding: 5
        bottomPadding: 5
        leftPadding: 8
        rightPadding: 8
        margins: 6
        width: Math.min(implicitWidth, 320)
        contentItem: Text {
            objectName: "panelToolTipText"
            text: popup.text
            textFormat: tip.textFormat
            color: Qt.rgba(1, 1, 1, 0.9)
            font.pixelSize: 11
            wrapMode: Text.Wrap
        }
        background: Rectangle {
            objectName: "panelToolTip"
            color: Qt.rgba(0.11, 0.11, 0.12, 0.98)
            radius: 7
            border.color: Qt.rgba(1, 1, 1, 0.14)
            border.width: 0.5
        }
    }
}
