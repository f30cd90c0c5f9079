pragma ComponentBehavior: Bound
import QtQuick
import Halvane

// Four bars moving with the clock, about eight steps a second; every instance shows the same
// heights at the same moment. Still while it or its window is hidden.
Row {
    id: eq
    property color color: "pink"
    property real t: Date.now() / 1000
    spacing: 2
    height: 14

    AnimationClock {
        interval: 120
        running: eq.visible && eq.Window.visibility !== Window.Hidden
        onStep: eq.t = Date.now() / 1000
    }

    Repeater {
        model: 4
        Rectangle {
            required property int index
            anchors.verticalCenter: parent.verticalCenter
            width: 2.5
            radius: 1.25
            color: eq.color
            height: Math.abs(Math.sin(eq.t * (0.7 * index + 2.2) + index)) * 9 + 4
        }
    }
}
