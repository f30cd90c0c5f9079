import QtQuick
import Halvane

// What `brask preview` draws: the widget's live activity beside a notch (when it has one) above
// the open notch panel showing the widget's tab, on a grey ground. 712 points wide; 343 high
// with a live activity, 297 without.
Rectangle {
    id: card
    required property CustomWidget widget
    readonly property bool hasLive: widget.hasLive
    color: Qt.rgba(0.16, 0.16, 0.16, 1)

    WidgetTones { id: tones }

    Column {
        x: 16
        y: 16
        width: card.width - 32
        spacing: 14

        Item {
            id: pill
            objectName: "previewPill"
            readonly property real notchWidth: 190
            visible: card.hasLive
            anchors.horizontalCenter: parent.horizontalCenter
            width: notchWidth + 2 * NotchGeometry.liveSide
            height: 32
            NotchShape {
                x: -NotchGeometry.ear
                width: parent.width + 2 * NotchGeometry.ear
                height: parent.height
                topRadius: NotchGeometry.closedTopRadius
                bottomRadius: NotchGeometry.liveBottomRadius
                fillColor: "black"
            }
            LiveActivityView {
                anchors.fill: parent
                notchWidth: pill.notchWidth
                side: NotchGeometry.liveSide
                live: WidgetTabs.previewLive(card.widget, card.hasLive ? tones.tone(card.widget.live.status, "white") : "white")
            }
        }

        // The open notch: square top corners, round bottom ones.
        Rectangle {
            objectName: "previewPanel"
            anchors.horizontalCenter: parent.horizontalCenter
            width: NotchGeometry.openWidth
            height: panel.implicitHeight + 28
            radius: NotchGeometry.openBottomRadius
            color: "black"
            Rectangle {
                width: parent.width
                height: NotchGeometry.openBottomRadius // the panel's corner radius
                color: "black"
            }

            Column {
                id: panel
                y: 14
                anchors.horizontalCenter: parent.horizontalCenter
                width: parent.width - 36
                spacing: 8
                Row {
                    x: 8
                    spacing: 6
                    SymbolImage {
                        anchors.verticalCenter: parent.verticalCenter
                        name: card.widget.icon.length > 0 ? card.widget.icon : "puzzlepiece.extension"
                        tint: Qt.rgba(1, 1, 1, 0.9)
                        size: 11
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: card.widget.title
                        color: Qt.rgba(1, 1, 1, 0.9)
                        font.pointSize: 9.375 // 12.5 px
                        font.weight: Font.DemiBold
                    }
                }
                CustomWidgetView {
                    width: panel.width
                    height: 214
                    widget: card.widget
                    previewMode: true
                }
            }
        }
    }
}
