import QtQuick
import Halvane

// One of the six tool buttons: symbol in the tool's colour and title, on a card surface.
Pressable {
    id: tool
    property string symbol
    property string title
    property color tint: "white"
    implicitHeight: 34

    NotchSurface {
        width: tool.width
        height: tool.height
        radius: 10
    }
    Row {
        x: 9
        height: tool.height
        spacing: 7
        SymbolImage {
            anchors.verticalCenter: parent.verticalCenter
            width: 16
            name: tool.symbol
            size: 12
            tint: tool.tint
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: tool.title
            color: "white"
            font.pixelSize: 12
            font.weight: Font.DemiBold
            elide: Text.ElideRight
        }
    }
}
