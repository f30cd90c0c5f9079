import QtQuick
import Halvane

// The header of a usage card: the agent's mark, the title and a note on a capsule.
Item {
    id: header
    property string title
    property string kind
    property string note
    height: 20

    AgentIcon {
        anchors.verticalCenter: parent.verticalCenter
        kind: header.kind
        size: 18
    }
    Text {
        x: 24
        anchors.verticalCenter: parent.verticalCenter
        text: header.title
        color: "white"
        font.pixelSize: 13
        font.weight: Font.DemiBold
    }
    Rectangle {
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: noteText.width + 12
        height: noteText.height + 4
        radius: height / 2
        color: Qt.rgba(1, 1, 1, 0.08)
        Text {
            id: noteText
            objectName: "note"
            anchors.centerIn: parent
            text: header.note
            color: Qt.rgba(1, 1, 1, 0.55)
            font.pixelSize: 10
            font.weight: Font.Medium
        }
    }
}
