import QtQuick
import QtQuick.Templates as T

// The click area of a drawn control, which the keyboard reaches too: Tab stops on it, Space or
// Return acts as a click, and a ring shows around it while the keyboard put the focus there (a
// click gives none, as with Qt's own controls). It fills its parent; `pressed` and `hovered`
// drive the parent's look as a mouse area's would.
T.AbstractButton {
    id: tap
    // The corner radius of the control it rings.
    property real ringRadius: 6
    property color ringColor: "#0a84ff"
    anchors.fill: parent
    hoverEnabled: true
    // A click leaves the focus where it was, as a mouse area does: a menu the click opens keeps it.
    focusPolicy: Qt.TabFocus
    Keys.onReturnPressed: tap.clicked()
    Keys.onEnterPressed: tap.clicked()

    Rectangle {
        objectName: "keyFocusRing"
        visible: tap.visualFocus
        x: -3
        y: -3
        width: tap.width + 6
        height: tap.height + 6
        radius: tap.ringRadius + 3
        color: "transparent"
        border.width: 2
        border.color: tap.ringColor
    }
}
