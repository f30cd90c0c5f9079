import QtQuick
import Halvane

// A symbol on a rounded square tinted with its colour.
Rectangle {
    id: tile
    property string symbol
    property color tint: SettingsColor.accent
    property real size: 26
    width: size
    height: size
    radius: size * 0.3
    color: Qt.rgba(tint.r, tint.g, tint.b, 0.12)

    SymbolImage {
        anchors.centerIn: parent
        name: tile.symbol
        size: tile.size * 0.48
        tint: tile.tint
    }
}
