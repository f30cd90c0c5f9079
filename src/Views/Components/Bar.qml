import QtQuick

// A 6-point capsule track with a fill of `value` (clamped to 0…1; a negative or not-a-number
// value gives 0) that is never narrower than 4 points.
Item {
    id: bar
    property real value: 0
    property color color: "green"
    readonly property real clamped: isFinite(value) ? Math.max(0, Math.min(1, value)) : (value > 0 ? 1 : 0)
    implicitHeight: 6
    height: 6

    Rectangle {
        anchors.fill: parent
        radius: 3
        color: Qt.rgba(1, 1, 1, 0.1)
    }
    Rectangle {
        objectName: "fill"
        height: parent.height
        width: Math.max(4, bar.width * bar.clamped)
        radius: 3
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: Qt.rgba(bar.color.r, bar.color.g, bar.color.b, 0.75) }
            GradientStop { position: 1; color: bar.color }
        }
        Behavior on width { SpringAnimation { spring: 3; damping: 0.35 } }
    }
}
