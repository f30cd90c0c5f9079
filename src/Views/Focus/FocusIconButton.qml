import QtQuick
import Halvane

// A round icon button of the Focus tab: the symbol on a faint disc, with its help as a tooltip.
Pressable {
    id: button
    property string symbol
    property string help
    implicitWidth: 33
    implicitHeight: 33

    Rectangle {
        width: 33
        height: 33
        radius: 16.5
        color: Qt.rgba(1, 1, 1, 0.09)
        border.color: Qt.rgba(1, 1, 1, 0.08)
        border.width: 0.5
        SymbolImage {
            anchors.centerIn: parent
            name: button.symbol
            size: 12
            tint: Qt.rgba(1, 1, 1, 0.85)
        }
    }
    HoverHandler { id: hover }
    PanelToolTip {
        visible: hover.hovered && button.help.length > 0
        text: button.help
        delay: 600
    }
}
