import QtQuick
import Halvane

// One size preset: its shape (or symbol) above its name, lit when chosen.
Rectangle {
    id: tile
    required property string presetId
    required property string name
    required property string symbol
    required property size outline
    property bool selected: false
    signal clicked()

    readonly property color fg: selected ? "#0a84ff" : "white"
    height: column.implicitHeight + 16
    radius: 9
    color: selected ? Qt.rgba(0.04, 0.52, 1, 0.12) : Qt.rgba(1, 1, 1, 0.04)
    border.width: 1.5
    border.color: selected ? "#0a84ff" : "transparent"

    Column {
        id: column
        anchors.centerIn: parent
        width: parent.width - 8
        spacing: 5
        Item {
            width: parent.width
            height: 22
            SymbolImage {
                visible: tile.symbol.length > 0
                anchors.centerIn: parent
                name: tile.symbol
                tint: tile.fg
                size: tile.presetId === "auto" ? 11 : 12
            }
            Rectangle {
                objectName: "outline"
                visible: tile.symbol.length === 0
                anchors.centerIn: parent
                width: tile.outline.width
                height: tile.outline.height
                radius: 2
                color: "transparent"
                border.width: 1.5
                border.color: tile.fg
            }
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: tile.name
            textFormat: Text.PlainText
            color: tile.fg
            font.pointSize: 7.875
            font.weight: Font.Medium
            fontSizeMode: Text.HorizontalFit
            minimumPointSize: 6
            elide: Text.ElideRight
        }
    }
    KeyTap {
        onClicked: tile.clicked()
    }
}
