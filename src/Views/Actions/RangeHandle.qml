import QtQuick
import Halvane

// A handle of the range picker: a white dot that reports the pointer's position along its
// parent (the track) once the drag has moved 10 points.
Rectangle {
    id: handle
    signal draggedTo(real p)
    width: 14
    height: 14
    radius: 7
    color: "white"
    anchors.verticalCenter: parent ? parent.verticalCenter : undefined
    border.width: 0.5
    border.color: Qt.rgba(0, 0, 0, 0.4)

    MouseArea {
        anchors.fill: parent
        anchors.margins: -6
        preventStealing: true
        property real pressX: 0
        property bool dragging: false
        onPressed: (mouse) => {
            pressX = mapToItem(handle.parent, mouse.x, 0).x
            dragging = false
        }
        onPositionChanged: (mouse) => {
            const p = mapToItem(handle.parent, mouse.x, 0).x
            if (!dragging && Math.abs(p - pressX) < 10)
                return
            dragging = true
            handle.draggedTo(p)
        }
    }
}
