import QtQuick
import Halvane

// One live activity across the closed notch: the mark and a text on the left wing, a text or an
// equalizer on the right wing; the notch between them stays clear unless a long text needs it.
Item {
    id: view
    required property liveActivity live
    property real notchWidth: 180
    property real side: NotchGeometry.liveSide
    readonly property bool hasAgentMark: live.agent.length > 0 && live.agent !== "other"

    Row {
        anchors.verticalCenter: parent.verticalCenter
        anchors.horizontalCenter: parent.horizontalCenter

        Item { // left wing
            width: view.side
            height: view.height
            Row {
                anchors.verticalCenter: parent.verticalCenter
                x: 12
                spacing: 6
                Item {
                    width: 18
                    height: 18
                    anchors.verticalCenter: parent.verticalCenter
                    AgentIcon {
                        visible: view.hasAgentMark
                        kind: view.live.agent.length > 0 ? view.live.agent : "other"
                        size: 18
                    }
                    Rectangle { // status dot
                        visible: view.hasAgentMark && view.live.style !== "spin"
                        x: 18 - 7 + 2
                        y: 18 - 7 + 2
                        width: 7
                        height: 7
                        radius: 3.5
                        color: view.live.tint
                        border.color: "black"
                        border.width: 1.5
                    }
                    Rectangle {
                        visible: view.hasAgentMark && view.live.style === "spin"
                        x: 18 - 11 + 3
                        y: 18 - 11 + 3
                        width: 11
                        height: 11
                        radius: 5.5
                        color: "black"
                        SpinnerRing { anchors.centerIn: parent; width: 7; height: 7; color: "white" }
                    }
                    SpinnerRing {
                        visible: !view.hasAgentMark && view.live.style === "spin"
                        anchors.centerIn: parent
                        color: view.live.tint
                    }
                    // A fresh screenshot shows its thumbnail once the store has decoded it; the
                    // count of thumbnails reads again as each arrives.
                    Item {
                        id: shotThumb
                        objectName: "shotThumb"
                        readonly property string path: view.live.style === "shot" && ScreenshotStore.hasFresh
                            ? ScreenshotStore.fresh.path : ""
                        visible: path.length > 0 && ScreenshotStore.thumbnailCount >= 0
                            && ScreenshotStore.hasThumbnail(path)
                        anchors.centerIn: parent
                        width: 22
                        height: 16
                        Image {
                            anchors.fill: parent
                            cache: false
                            sourceSize.width: 44
                            sourceSize.height: 32
                            source: shotThumb.visible
                                ? "image://shot/" + ScreenshotStore.thumbnailCount + "/" + encodeURIComponent(shotThumb.path)
                                : ""
                        }
                        Rectangle {
                            anchors.fill: parent
                            radius: 3
                            color: "transparent"
                            border.color: Qt.rgba(1, 1, 1, 0.3)
                            border.width: 0.5
                        }
                    }
                    SymbolImage {
                        id: plainIcon
                        objectName: "plainIcon"
                        visible: !view.hasAgentMark && view.live.style !== "spin" && !shotThumb.visible
                        anchors.centerIn: parent
                        name: view.live.icon
                        tint: view.live.tint
                        size: 13
                        // Down to 0.35 and back every 1.2 s on a sine, from the clock, in about
                        // 20 steps a second: each step repaints only this icon.
                        readonly property bool pulsing: visible && view.live.style === "pulse"
                            && view.Window.visibility !== Window.Hidden
                        onPulsingChanged: if (!pulsing) opacity = 1
                        AnimationClock {
                            interval: 50
                            running: plainIcon.pulsing
                            onStep: plainIcon.opacity = 0.675 + 0.325 * Math.cos(2 * Math.PI * (Date.now() % 1200) / 1200)
                        }
                    }
                }
            }
        }

        Item { width: view.notchWidth + view.side; height: 1 } // the notch and the right wing
    }

    // The texts share the strip's room. The drawn notch has no camera under it, so a text longer
    // than its wing runs on over the middle as far as the other side leaves free; only when both
    // are long does each keep at least half of the room. Short texts stay on their wings.
    Item {
        id: strip
        anchors.centerIn: parent
        width: view.notchWidth + 2 * view.side
        height: view.height
        readonly property real textStart: 12 + 18 + 6
        readonly property real room: width - textStart - 12 - 12
        readonly property real rightNeed: view.live.style === "wave" ? equalizer.width : rightLabel.implicitWidth
        readonly property real leftNeed: leftLabel.visible ? leftLabel.implicitWidth : 0
        readonly property real rightRoom: Math.min(rightNeed, Math.max(room - leftNeed, room / 2))

        Text {
            id: leftLabel
            objectName: "liveLeftText"
            visible: text.length > 0
            x: strip.textStart
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(0, Math.min(implicitWidth, strip.room - strip.rightRoom))
            text: view.live.leftText
            color: Qt.rgba(1, 1, 1, 0.9)
            font.pointSize: 8.625 // 11.5 px
            font.weight: Font.DemiBold
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Equalizer {
            id: equalizer
            visible: view.live.style === "wave"
            anchors.verticalCenter: parent.verticalCenter
            anchors.right: parent.right
            anchors.rightMargin: 12
            color: "#FF375F"
        }
        Text {
            id: rightLabel
            objectName: "liveRightText"
            visible: view.live.style !== "wave"
            anchors.verticalCenter: parent.verticalCenter
            anchors.right: parent.right
            anchors.rightMargin: 12
            width: Math.min(implicitWidth, strip.rightRoom)
            horizontalAlignment: Text.AlignRight
            text: view.live.rightText
            color: view.live.rightTint
            font.pointSize: 8.625 // 11.5 px
            font.weight: Font.DemiBold
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
}
