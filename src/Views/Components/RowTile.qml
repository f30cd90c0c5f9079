import QtQuick

// A tinted square tile for a row's icon; its children are centred in it.
Rectangle {
    id: tile
    property color tint: "white"
    property real size: 30
    default property alias content: holder.data
    width: size
    height: size
    radius: 0.3 * size
    border.width: 0.5
    border.color: Qt.rgba(tint.r, tint.g, tint.b, 0.25)
    gradient: Gradient {
        GradientStop { position: 0; color: Qt.rgba(tile.tint.r, tile.tint.g, tile.tint.b, 0.32) }
        GradientStop { position: 1; color: Qt.rgba(tile.tint.r, tile.tint.g, tile.tint.b, 0.16) }
    }
    Item {
        id: holder
        anchors.centerIn: parent
        width: childrenRect.width
        height: childrenRect.height
    }
}
