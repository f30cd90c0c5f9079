import QtQuick
import QtQuick.Shapes

// A progress ring: a faint track and, from the top clockwise, an arc for `value` (clamped to
// 0…1). Zero draws the track only; the ring takes the size its caller gives it. The arc springs
// to a new value unless `springs` is off, where the caller moves `value` itself.
Item {
    id: ring
    property real value: 0
    property color color: "white"
    property real lineWidth: 4
    readonly property real clamped: isFinite(value) ? Math.max(0, Math.min(1, value)) : 0
    property bool springs: true
    property real shown: clamped
    Behavior on shown {
        enabled: ring.springs
        SpringAnimation { spring: 2.5; damping: 0.35; epsilon: 0.001 }
    }

    readonly property real radius: Math.max(0, Math.min(width, height) / 2 - lineWidth / 2)

    Shape {
        anchors.fill: parent
        ShapePath {
            strokeColor: Qt.rgba(1, 1, 1, 0.09)
            strokeWidth: ring.lineWidth
            fillColor: "transparent"
            capStyle: ShapePath.FlatCap
            PathAngleArc {
                centerX: ring.width / 2
                centerY: ring.height / 2
                radiusX: ring.radius
                radiusY: ring.radius
                startAngle: 0
                sweepAngle: 360
            }
        }
    }
    Shape {
        objectName: "progress"
        anchors.fill: parent
        visible: ring.shown > 0
        ShapePath {
            strokeColor: ring.color
            strokeWidth: ring.lineWidth
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathAngleArc {
                centerX: ring.width / 2
                centerY: ring.height / 2
                radiusX: ring.radius
                radiusY: ring.radius
                startAngle: -90
                sweepAngle: Math.max(ring.shown, 0.01) * 360
            }
        }
    }
}
