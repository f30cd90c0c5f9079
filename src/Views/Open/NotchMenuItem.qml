import QtQuick
import QtQuick.Controls
import Halvane

// One entry of a NotchMenu: its title, after its symbol when `icon.name` names one, and at its
// right end the key that does the same in the open notch, when `shortcut` names one.
MenuItem {
    id: item
    property string shortcut
    implicitHeight: 24
    readonly property color textColor: item.enabled ? "white" : Qt.rgba(1, 1, 1, 0.35)
    // No entry has a check mark or a submenu: the style's pictures for them aren't made, so the
    // notch reads no picture file (the first would load every image format's library).
    indicator: null
    arrow: null
    contentItem: Row {
        leftPadding: 6
        spacing: 7
        SymbolImage {
            objectName: "menuItemSymbol"
            anchors.verticalCenter: parent.verticalCenter
            visible: item.icon.name.length > 0
            name: item.icon.name
            size: 12
            tint: item.textColor
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: item.text
            color: item.textColor
            font.pixelSize: 13
        }
    }
    Text {
        objectName: "menuItemKey"
        visible: item.shortcut.length > 0
        anchors.right: parent.right
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        text: item.shortcut
        color: item.textColor
        opacity: 0.55
        font.pixelSize: 12
    }
    background: Rectangle {
        radius: 6
        color: item.highlighted ? Qt.rgba(0.25, 0.45, 1, 0.9) : "transparent"
    }
}
