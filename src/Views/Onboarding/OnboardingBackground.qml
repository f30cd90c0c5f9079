import QtQuick
import QtQuick.Shapes

// The welcome window's backdrop: near black, a glow of the step's tint from the top right and a
// faint blue one from the bottom left. A new tint cross-fades over 0.8 s.
Item {
    id: background
    property color tint: "#bf5af2"
    // Drawn once into a texture and reused while the pages animate above it: two window-sized
    // radial gradients every frame cost more than everything else on the page. The software scene
    // graph of off-screen renders draws no layer, so there it is drawn directly.
    layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0.05, 0.05, 0.08, 1)
    }
    Shape {
        anchors.fill: parent
        ShapePath {
            strokeWidth: -1
            fillGradient: RadialGradient {
                centerX: background.width
                centerY: 0
                centerRadius: 520
                focalX: centerX
                focalY: centerY
                focalRadius: 10
                GradientStop { position: 0; color: Qt.rgba(background.tint.r, background.tint.g, background.tint.b, 0.32) }
                GradientStop { position: 1; color: "transparent" }
            }
            PathLine { x: background.width; y: 0 }
            PathLine { x: background.width; y: background.height }
            PathLine { x: 0; y: background.height }
            PathLine { x: 0; y: 0 }
        }
    }
    Shape {
        anchors.fill: parent
        ShapePath {
            strokeWidth: -1
            fillGradient: RadialGradient {
                centerX: 0
                centerY: background.height
                centerRadius: 480
                focalX: centerX
                focalY: centerY
                focalRadius: 10
                GradientStop { position: 0; color: Qt.rgba(0.04, 0.52, 1, 0.18) }
                GradientStop { position: 1; color: "transparent" }
            }
            PathLine { x: background.width; y: 0 }
            PathLine { x: background.width; y: background.height }
            PathLine { x: 0; y: background.height }
            PathLine { x: 0; y: 0 }
        }
    }
    Behavior on tint { ColorAnimation { duration: 800; easing.type: Easing.InOutQuad } }
}
