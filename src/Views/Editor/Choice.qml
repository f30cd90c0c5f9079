pragma ComponentBehavior: Bound
import QtQuick
import Halvane

// A segmented choice among a few titled options; `current` is the lit one's index.
Rectangle {
    id: choice
    property list<string> titles
    property int current: -1
    signal chosen(int index)
    width: row.implicitWidth + 4
    height: 24
    radius: 6
    color: Qt.rgba(1, 1, 1, 0.06)

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 2
        Repeater {
            model: choice.titles
            Rectangle {
                id: segment
                required property int index
                required property string modelData
                objectName: "choice_" + modelData
                readonly property bool selected: choice.current === index
                width: Math.max(label.implicitWidth + 18, (choice.width - 4) / choice.titles.length - 2)
                height: 20
                radius: 5
                color: selected ? Qt.rgba(1, 1, 1, 0.2) : "transparent"
                Text {
                    id: label
                    anchors.centerIn: parent
                    text: segment.modelData
                    color: segment.selected ? "white" : Qt.rgba(1, 1, 1, 0.6)
                    font.pointSize: 8.625
                    font.weight: Font.Medium
                }
                KeyTap {
                    onClicked: choice.chosen(segment.index)
                }
            }
        }
    }
}
