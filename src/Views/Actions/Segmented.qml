pragma ComponentBehavior: Bound
import QtQuick
import Halvane

// A choice among a few fixed values of one store property: one capsule button per choice, the
// one equal to `current` lit. A value in no choice lights none and stays until one is pressed.
Rectangle {
    id: segmented
    // The options table's name of the property ("format", "rotation", …).
    required property string option
    property var current
    signal chosen(var value)

    readonly property var values: FileActionViews.choiceValues(option)

    width: row.implicitWidth + 4
    height: row.implicitHeight + 4
    radius: height / 2
    color: Qt.rgba(1, 1, 1, 0.06)

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 2
        Repeater {
            model: FileActionViews.choiceLabels(segmented.option)
            Rectangle {
                id: segment
                required property int index
                required property string modelData
                readonly property bool selected: segmented.values[index] === segmented.current
                objectName: "segment_" + modelData
                width: label.implicitWidth + 18
                height: label.implicitHeight + 9
                radius: height / 2
                color: selected ? Qt.rgba(1, 1, 1, 0.17) : "transparent"
                Behavior on color { ColorAnimation { duration: 180 } }
                Text {
                    id: label
                    anchors.centerIn: parent
                    text: segment.modelData
                    color: segment.selected ? "white" : Qt.rgba(1, 1, 1, 0.5)
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                }
                TapHandler {
                    onTapped: segmented.chosen(segmented.values[segment.index])
                }
            }
        }
    }
}
