import QtQuick
import Halvane

// The open notch: the selected tab's title, and the menu of the application (the tray menu, also
// reachable here when no tray host runs).
Item {
    id: open
    width: 656
    height: 300

    Text {
        x: 16
        y: NotchModel.notchSize.height / 2 - height / 2
        text: NotchModel.tab.title
        color: "white"
        font.pixelSize: 14
        font.weight: Font.DemiBold
    }

    Rectangle {
        id: menuButton
        anchors.right: parent.right
        anchors.rightMargin: 12
        y: NotchModel.notchSize.height / 2 - height / 2
        width: 26
        height: 22
        radius: 11
        color: menuArea.containsMouse ? Qt.rgba(1, 1, 1, 0.17) : Qt.rgba(1, 1, 1, 0.08)
        SymbolImage {
            anchors.centerIn: parent
            name: "ellipsis"
            tint: "white"
            size: 13
        }
        MouseArea {
            id: menuArea
            anchors.fill: parent
            hoverEnabled: true
            onClicked: {
                const p = menuButton.mapToGlobal(0, menuButton.height + 4)
                App.showMenu(p.x, p.y)
            }
        }
    }
}
