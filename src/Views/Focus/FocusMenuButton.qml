import QtQuick
import Halvane

// The label of one of the Focus tab's menus: symbol and title on a capsule, brighter in use.
Pressable {
    id: button
    property string symbol
    property string title
    property string help
    property bool inUse: false
    implicitWidth: content.implicitWidth + 18
    implicitHeight: content.implicitHeight + 8

    Rectangle {
        width: button.implicitWidth
        height: button.implicitHeight
        radius: height / 2
        color: Qt.rgba(1, 1, 1, button.inUse ? 0.14 : 0.06)
        Row {
            id: content
            anchors.centerIn: parent
            spacing: 4
            SymbolImage {
                anchors.verticalCenter: parent.verticalCenter
                name: button.symbol
                size: 11
            }
            Text {
                text: button.title
                color: "white"
                font.pixelSize: 11
                font.weight: Font.DemiBold
            }
        }
    }
    HoverHandler { id: hover }
    PanelToolTip {
        visible: hover.hovered
        text: button.help
        delay: 600
    }
}
