import QtQuick
import QtQuick.Shapes
import Halvane

// A ring trimmed to 70 %, turning once every 0.9 s. The angle comes from the clock in 20 steps a
// second, plenty for a ring this small, and in 10 for the 7-point badge beside an agent's mark,
// whose rim moves under 2.5 px a step: that badge turns beside the closed notch for as long as
// an agent works, and each step is a frame drawn. Each step repaints only the ring, and every
// spinner on screen turns together. It stands still while it or its window is hidden.
Item {
    id: ring
    property color color: "white"
    width: 12
    height: 12

    Shape {
        id: shape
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
    }
    AnimationClock {
        interval: Math.max(ring.width, ring.height) <= 8 ? 100 : 50
        running: ring.visible && ring.Window.visibility !== Window.Hidden
        onStep: shape.rotation = (Date.now() % 900) / 900 * 360
    }
}
