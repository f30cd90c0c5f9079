pragma ComponentBehavior: Bound

import QtQuick
import Halvane

// A capsule row of options; the highlight slides to the selected one. A tap on any option,
// the selected one too, reports it (the store's handlers run on every assignment).
Rectangle {
    id: control
    property list<string> labels
    property int selectedIndex: 0
    signal picked(int index)

    implicitWidth: row.implicitWidth + 4
    implicitHeight: row.implicitHeight + 4
    radius: height / 2
    color: Qt.rgba(1, 1, 1, 0.06)

    Rectangle {
        id: highlight
        readonly property Item target: row.children.length > control.selectedIndex ? row.children[control.selectedIndex] : null
        x: target ? target.x + 2 : 0
        y: 2
        width: target ? target.width : 0
        height: row.height
        radius: height / 2
        color: Qt.rgba(1, 1, 1, 0.16)
        Behavior on x { SpringAnimation { spring: 5; damping: 0.45 } }
        Behavior on width { SpringAnimation { spring: 5; damping: 0.45 } }
    }
    Row {
        id: row
        x: 2
        y: 2
        spacing: 2
        Repeater {
            model: control.labels
            delegate: Pressable {
                id: option
                required property string modelData
                required property int index
                objectName: "option-" + modelData
                implicitWidth: label.implicitWidth + 20
                implicitHeight: label.implicitHeight + 9
                onClicked: control.picked(option.index)
                Text {
                    id: label
                    anchors.centerIn: parent
                    text: option.modelData
                    color: option.index === control.selectedIndex ? "white" : Qt.rgba(1, 1, 1, 0.5)
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                }
            }
        }
    }
}
