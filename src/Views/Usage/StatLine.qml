import QtQuick

// A label and its value on one line.
Item {
    id: stat
    property string label
    property string value
    height: valueText.height
    Text {
        text: stat.label
        color: Qt.rgba(1, 1, 1, 0.55)
        font.pixelSize: 12
    }
    Text {
        id: valueText
        objectName: "statValue"
        anchors.right: parent.right
        text: stat.value
        color: "white"
        font.pixelSize: 12
    }
}
