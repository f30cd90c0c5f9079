import QtQuick
import Halvane

// One background choice: its fill in a rounded tile, ringed when chosen (the ring's room is kept
// when it isn't, so choosing never shifts the grid).
Item {
    id: swatch
    property bool selected: false
    property string help
    default property alias fill: inner.data
    signal clicked()
    height: 42

    Rectangle {
        anchors.fill: parent
        radius: 10
        color: "transparent"
        border.width: 2
        border.color: swatch.selected ? "#0a84ff" : "transparent"
    }
    Rectangle {
        id: inner
        anchors.fill: parent
        anchors.margins: 2
        radius: 8
        clip: true
        color: "transparent"
        border.color: Qt.rgba(1, 1, 1, 0.1)
        border.width: 0.5
    }
    KeyTap {
        onClicked: swatch.clicked()
    }
    PanelToolTip {
        text: swatch.help
        when: swatch.help.length > 0
        delay: 600
    }
}
