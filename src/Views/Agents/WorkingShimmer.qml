import QtQuick
import Halvane

// A light sweeping along the bottom edge of a working row, one sweep every 1.8 s in at most 30
// steps a second; each step repaints only the light. The phase comes from the clock, not a
// counter, so every shimmer on screen moves together. Still while it or its window is hidden.
Item {
    id: shimmer
    property color color: "#0A84FF"
    property real phase: 0
    height: 1.5

    AnimationClock {
        interval: 33
        running: shimmer.visible && shimmer.Window.visibility !== Window.Hidden
        onStep: shimmer.phase = (Date.now() % 1800) / 1800
    }
    Rectangle {
        width: shimmer.width * 0.35
        height: shimmer.height
        radius: height / 2
        x: shimmer.phase * 1.35 * shimmer.width - 0.35 * shimmer.width
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: Qt.rgba(shimmer.color.r, shimmer.color.g, shimmer.color.b, 0) }
            GradientStop { position: 0.5; color: Qt.rgba(shimmer.color.r, shimmer.color.g, shimmer.color.b, 0.9) }
            GradientStop { position: 1; color: Qt.rgba(shimmer.color.r, shimmer.color.g, shimmer.color.b, 0) }
        }
    }
}
