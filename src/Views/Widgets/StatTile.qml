import QtQuick
import Halvane

// One tile of a stats grid: the label over the value, tinted by the item's status.
NotchSurface {
    id: tile
    required property widgetTile item
    property bool small: false
    readonly property real pad: small ? 9 : 12

    implicitWidth: Math.max(labelText.implicitWidth, 40) + 2 * pad
    implicitHeight: column.implicitHeight + 2 * pad
    radius: small ? 11 : 13
    tint: tones.marks(item.status)

    WidgetTones { id: tones }

    Column {
        id: column
        x: tile.pad
        y: tile.pad
        width: tile.width - 2 * tile.pad
        spacing: tile.small ? 2 : 3
        Text {
            id: labelText
            width: parent.width
            text: tile.item.label
            color: tones.muted
            font.pointSize: (tile.small ? 10.5 : 11) * 0.75 // px
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Text {
            objectName: "tileValue"
            width: parent.width
            height: tile.small ? 19 : 22
            text: tile.item.value
            color: tones.values(tile.item.status)
            readonly property real fullSize: (tile.small ? 15 : 17) * 0.75 // px
            // Shrinks to 60 % of its size before it is cut.
            font.pointSize: WidgetTabs.fitPointSize(text, width, fullSize, Math.max(1, Math.floor(fullSize * 0.6)), Font.DemiBold)
            font.weight: Font.DemiBold
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
}
