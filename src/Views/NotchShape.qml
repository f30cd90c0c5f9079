import QtQuick
import Halvane
import QtQuick.Shapes

// The notch-shaped surface: flares at the top edge, rounded bottom corners. Both radii animate.
Shape {
    id: shape
    property real topRadius: NotchGeometry.closedTopRadius
    property real bottomRadius: NotchGeometry.closedBottomRadius
    property color fillColor: "black"

    Behavior on topRadius { NumberAnimation { duration: 320; easing.type: Easing.OutCubic } }
    Behavior on bottomRadius { NumberAnimation { duration: 320; easing.type: Easing.OutCubic } }

    ShapePath {
        strokeWidth: -1
        fillColor: shape.fillColor
        PathSvg { path: NotchGeometry.outline(shape.width, shape.height, shape.topRadius, shape.bottomRadius) }
    }
}
