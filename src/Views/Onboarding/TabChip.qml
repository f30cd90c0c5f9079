import QtQuick
import Halvane

// A tab's symbol and title on a light capsule: the chips that name the chosen tabs.
Rectangle {
    id: chip
    required property string tabKey
    property real fontSize: 11
    property real padX: 8
    property real padY: 4

    implicitWidth: row.implicitWidth + 2 * padX
    implicitHeight: row.implicitHeight + 2 * padY
    width: implicitWidth
    height: implicitHeight
    radius: height / 2
    color: Qt.rgba(1, 1, 1, 0.1)
    Row {
        id: row
        anchors.centerIn: parent
        spacing: 4
        SymbolImage {
            anchors.verticalCenter: parent.verticalCenter
            name: NotchModel.tabFor(chip.tabKey).symbol
            size: chip.fontSize
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: NotchModel.tabFor(chip.tabKey).title
            color: "white"
            font.pixelSize: chip.fontSize
            font.weight: Font.Medium
        }
    }
}
