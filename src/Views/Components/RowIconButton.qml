import QtQuick
import QtQuick.Controls
import Halvane

// A small round icon button for list rows, with a tooltip; it lights up in its tint on hover.
Item {
    id: button
    property string symbol
    property string help
    property color tint: "white"
    signal clicked()

    implicitWidth: 24
    implicitHeight: 24
    scale: tap.pressed ? 0.92 : 1
    Behavior on scale { SpringAnimation { spring: 6; damping: 0.6 } }

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: hover.hovered ? Qt.rgba(1, 1, 1, 0.14) : Qt.rgba(1, 1, 1, 0.07)
        Behavior on color { ColorAnimation { duration: 120; easing.type: Easing.OutQuad } }
    }
    SymbolImage {
        anchors.centerIn: parent
        name: button.symbol
        size: 10.5
        tint: hover.hovered ? button.tint : Qt.rgba(1, 1, 1, 0.6)
    }
    HoverHandler { id: hover }
    TapHandler { id: tap; onTapped: button.clicked() }
    PanelToolTip {
        text: button.help
        delay: 600
    }
}
