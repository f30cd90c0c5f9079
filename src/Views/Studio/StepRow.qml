import QtQuick
import Halvane

// One line of the Studio's timeline: a rail with a dot (a spinner while this step is the one in
// progress), and the step's text. The user's request is a brighter, larger message step.
Item {
    id: row
    required property builderStep step
    property bool first: false
    property bool last: false
    property bool running: false
    readonly property bool message: step.icon === "text.bubble"
    readonly property bool inProgress: last && running && !step.done

    implicitHeight: Math.max(20, label.implicitHeight + 10)

    Item { // the rail
        id: rail
        width: 20
        height: row.height
        Rectangle {
            x: 9.5
            width: 1
            y: row.first ? 10 : 0
            height: row.last ? Math.max(0, 10 - y) : row.height - y
            color: Qt.rgba(1, 1, 1, 0.1)
        }
        Rectangle {
            width: 20
            height: 20
            radius: 10
            color: Qt.rgba(0.12, 0.12, 0.12, 1)
            border.width: 0.5
            border.color: Qt.rgba(1, 1, 1, 0.1)
            SpinnerRing {
                visible: row.inProgress
                anchors.centerIn: parent
                width: 11
                height: 11
                color: "#AF52DE"
            }
            SymbolImage {
                visible: !row.inProgress
                anchors.centerIn: parent
                name: row.step.icon
                size: 9
                tint: row.message ? "#AF52DE" : Qt.rgba(1, 1, 1, 0.75)
            }
        }
    }
    Text {
        id: label
        x: rail.width + 10
        y: 2
        width: row.width - x
        text: row.step.text
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
        font.pixelSize: 12
        font.weight: row.message ? Font.DemiBold : Font.Normal
        color: row.step.done || !row.running ? Qt.rgba(1, 1, 1, row.message ? 0.95 : 0.65) : "white"
    }
}
