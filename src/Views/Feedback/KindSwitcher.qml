pragma ComponentBehavior: Bound

import QtQuick
import Halvane

// The segmented switcher of the three kinds, in the form's order; it keeps its natural size.
Rectangle {
    id: switcher
    required property FeedbackForm form

    implicitWidth: segments.implicitWidth + 4
    implicitHeight: 26
    radius: 7
    color: Qt.rgba(1, 1, 1, 0.08)

    Row {
        id: segments
        x: 2
        y: 2
        Repeater {
            model: [FeedbackState.Bug, FeedbackState.Feedback, FeedbackState.Idea]
            delegate: Rectangle {
                id: segment
                required property int modelData
                readonly property bool selected: switcher.form.kind === segment.modelData
                objectName: "kind-" + switcher.form.rawOf(segment.modelData)
                width: row.implicitWidth + 14
                height: 22
                radius: 5
                color: segment.selected ? Qt.rgba(1, 1, 1, 0.22) : "transparent"
                Row {
                    id: row
                    anchors.centerIn: parent
                    spacing: 5
                    SymbolImage {
                        anchors.verticalCenter: parent.verticalCenter
                        name: switcher.form.symbolOf(segment.modelData)
                        tint: "white"
                        size: 12
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: switcher.form.rawOf(segment.modelData)
                        textFormat: Text.PlainText
                        color: "white"
                        font.pixelSize: 12
                    }
                }
                KeyTap {
                    onClicked: switcher.form.kind = segment.modelData
                }
            }
        }
    }
}
