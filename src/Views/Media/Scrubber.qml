import QtQuick
import Halvane

// The seek bar of the Now Playing tab: where the track is, worked out from the store's last
// known position on a half-second step while the bar is on screen, and a drag that seeks once
// when it ends. The bar holds the dragged place a moment after release, until the store has it.
Item {
    id: scrubber
    required property real duration
    property color tint: "#ff375f"
    property real dragging: -1 // seconds under the pointer while a drag runs; -1: none
    property bool hover: false
    property int tick: 0
    signal seek(real seconds)

    readonly property real pos: dragging >= 0 ? dragging : scrubber.estimate(tick)
    readonly property real fraction: duration > 0 ? Math.max(0, Math.min(1, pos / duration)) : 0
    property real barHeight: hover || dragging >= 0 ? 7 : 4
    Behavior on barHeight { SpringAnimation { spring: 5; damping: 0.5; epsilon: 0.01 } }

    implicitHeight: area.height + 4 + times.height

    // The step is an argument so the binding is evaluated again on every step; reading the
    // track's state ties it to every report of the player as well.
    function estimate(step: int): real { return MediaStore.hasTrack ? MediaStore.elapsed() : 0 }
    function at(x: real): real { return scrubber.duration * Math.max(0, Math.min(1, x / area.width)) }

    AnimationClock {
        interval: 500
        running: scrubber.visible && scrubber.Window.visibility !== Window.Hidden
        onStep: scrubber.tick++
    }

    HoverHandler {
        onHoveredChanged: scrubber.hover = hovered
    }

    Item {
        id: area
        objectName: "scrubberArea"
        width: parent.width
        height: 12

        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width
            height: scrubber.barHeight
            radius: height / 2
            color: Qt.rgba(1, 1, 1, 0.15)
        }
        Rectangle {
            objectName: "scrubberFill"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(scrubber.barHeight, scrubber.fraction * area.width)
            height: scrubber.barHeight
            radius: height / 2
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: Qt.rgba(scrubber.tint.r, scrubber.tint.g, scrubber.tint.b, 0.85) }
                GradientStop { position: 1; color: "white" }
            }
        }
        MouseArea {
            anchors.fill: parent
            preventStealing: true
            onPressed: (mouse) => scrubber.dragging = scrubber.at(mouse.x)
            onPositionChanged: (mouse) => scrubber.dragging = scrubber.at(mouse.x)
            onReleased: (mouse) => {
                const seconds = scrubber.at(mouse.x)
                scrubber.dragging = seconds
                scrubber.seek(seconds)
                release.restart()
            }
        }
        Timer {
            id: release
            interval: 300
            onTriggered: scrubber.dragging = -1
        }
    }

    Item {
        id: times
        anchors.top: area.bottom
        anchors.topMargin: 4
        width: parent.width
        height: elapsedText.implicitHeight

        Text {
            id: elapsedText
            objectName: "elapsedText"
            text: MediaStore.timeText(scrubber.pos)
            color: Qt.rgba(1, 1, 1, 0.5)
            font.pixelSize: 10
            font.weight: Font.Medium
        }
        Text {
            objectName: "remainingText"
            anchors.right: parent.right
            text: "-" + MediaStore.timeText(Math.max(0, scrubber.duration - scrubber.pos))
            color: Qt.rgba(1, 1, 1, 0.5)
            font.pixelSize: 10
            font.weight: Font.Medium
        }
    }
}
