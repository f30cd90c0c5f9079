import QtQuick
import QtQuick.Shapes

// A ring trimmed to 70 %, turning once every 0.9 s from the moment it is first shown.
Item {
    id: ring
    property color color: "white"
    width: 12
    height: 12

    Shape {
        anchors.fill: parent
        ShapePath {
            strokeColor: ring.color
            strokeWidth: 2
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathAngleArc {
                centerX: ring.width / 2
                centerY: ring.height / 2
                radiusX: ring.width / 2 - 1
                radiusY: ring.height / 2 - 1
                startAngle: -90
                sweepAngle: 252
            }
        }
        RotationAnimation on rotation {
            from: 0
            to: 360
            duration: 900
            loops: Animation.Infinite
            running: ring.visible
        }
    }
}
