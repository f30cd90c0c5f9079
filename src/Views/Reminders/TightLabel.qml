import QtQuick
import Halvane

// A compact label: a 9-point icon and the title in the surrounding font, 3 points apart.
Row {
    id: label
    property string icon
    property string text
    property color color: Qt.rgba(1, 1, 1, 0.55)
    property real pixelSize: 11
    spacing: 3

    SymbolImage {
        anchors.verticalCenter: parent.verticalCenter
        name: label.icon
        size: 9
        tint: label.color
    }
    Text {
        objectName: "tightLabelText"
        anchors.verticalCenter: parent.verticalCenter
        text: label.text
        textFormat: Text.PlainText
        color: label.color
        font.pixelSize: label.pixelSize
    }
}
