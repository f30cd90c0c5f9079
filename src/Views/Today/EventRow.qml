import QtQuick
import Halvane

// One event of the Today tab: the time column, the calendar's colour bar (glowing while the
// event runs), the title and time line, and a Join button when the event has a meeting link.
Item {
    id: eventRow
    property todayRow row
    signal join()
    readonly property bool live: row.live
    readonly property color tint: row.color
    readonly property color muted: Qt.rgba(1, 1, 1, 0.55)

    objectName: "eventRow"
    implicitHeight: Math.max(texts.implicitHeight, times.implicitHeight, joinButton.height) + 16

    NotchSurface {
        anchors.fill: parent
        radius: 13
        tint: eventRow.live ? eventRow.tint : "transparent"
    }
    Row {
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        anchors.topMargin: 8
        anchors.bottomMargin: 8
        spacing: 12

        Column {
            id: times
            width: 58
            anchors.verticalCenter: parent.verticalCenter
            spacing: 1
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignRight
                text: eventRow.row.startText
                color: "white"
                font.pixelSize: 12
                font.weight: Font.DemiBold
            }
            Text {
                width: parent.width
                visible: !eventRow.row.allDay
                horizontalAlignment: Text.AlignRight
                text: eventRow.row.endText
                color: eventRow.muted
                font.pixelSize: 11
            }
        }
        Rectangle {
            objectName: "colourBar"
            width: 3.5
            height: parent.height
            radius: width / 2
            color: eventRow.tint
            Rectangle { // the glow of a running event
                anchors.centerIn: parent
                width: parent.width + 6
                height: parent.height + 6
                radius: width / 2
                color: Qt.rgba(eventRow.tint.r, eventRow.tint.g, eventRow.tint.b, 0.3)
                visible: eventRow.live
                z: -1
            }
        }
        Column {
            id: texts
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - times.width - 3.5 - (joinButton.visible ? joinButton.width + 12 : 0) - 36
            spacing: 2
            Text {
                objectName: "eventTitle"
                width: parent.width
                text: eventRow.row.title
                textFormat: Text.PlainText
                color: "white"
                font.pixelSize: 13
                font.weight: Font.DemiBold
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Text {
                objectName: "eventTime"
                width: parent.width
                text: eventRow.row.timeText
                textFormat: Text.PlainText
                color: eventRow.live ? eventRow.tint : eventRow.muted
                font.pixelSize: 11
                elide: Text.ElideRight
            }
        }
    }
    PillButton {
        id: joinButton
        objectName: "joinButton"
        anchors.right: parent.right
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        visible: eventRow.row.hasJoin
        title: "Join"
        fg: "white"
        tint: eventRow.live ? "#0A84FF" : Qt.rgba(1, 1, 1, 0.14)
        onClicked: eventRow.join()
    }
}
