import QtQuick
import Halvane

// A tiny dark capsule with a symbol (the strip's reorder arrows).
Rectangle {
    id: mini
    property string symbol
    signal clicked()
    width: 16
    height: 14
    radius: 7
    color: Qt.rgba(0, 0, 0, 0.65)
    SymbolImage {
        anchors.centerIn: parent
        name: mini.symbol
        size: 7.5
    }
    TapHandler {
        onTapped: mini.clicked()
    }
}
