import QtQuick
import QtQuick.Controls
import Halvane

// A plain symbol button of the widget tab's footer.
Item {
    id: icon
    property string symbol
    property string help
    signal clicked()
    implicitWidth: 18
    implicitHeight: 18

    SymbolImage {
        anchors.centerIn: parent
        name: icon.symbol
        tint: area.containsMouse ? Qt.rgba(1, 1, 1, 0.9) : Qt.rgba(1, 1, 1, 0.55)
        size: 12
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onClicked: icon.clicked()
    }
    PanelToolTip {
        text: icon.help
        delay: 700
    }
}
