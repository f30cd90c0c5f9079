pragma ComponentBehavior: Bound
import QtQuick

// Short texts as tappable chips in a wrapping flow; the items must be distinct.
FlowLayout {
    id: chips
    property var items: []
    signal tapped(string item)
    spacing: 6

    Repeater {
        model: chips.items
        delegate: Rectangle {
            id: chip
            required property string modelData
            implicitWidth: label.implicitWidth + 20
            implicitHeight: label.implicitHeight + 10
            radius: height / 2
            color: Qt.rgba(1, 1, 1, 0.06)
            border.width: 0.5
            border.color: Qt.rgba(1, 1, 1, 0.08)
            scale: tap.pressed ? 0.92 : 1
            Behavior on scale { SpringAnimation { spring: 8; damping: 0.6 } }
            onImplicitWidthChanged: chips.place()

            Text {
                id: label
                anchors.centerIn: parent
                text: chip.modelData
                color: Qt.rgba(1, 1, 1, 0.8)
                font.pixelSize: 11
                font.weight: Font.Medium
            }
            MouseArea {
                id: tap
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: chips.tapped(chip.modelData)
            }
        }
    }
}
