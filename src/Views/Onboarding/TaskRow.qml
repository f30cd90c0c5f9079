import QtQuick
import Halvane

// A checklist row of the Try and Search pages: a badge that turns into a green check, a title
// struck through once done (never for an optional hint), and a detail line.
Rectangle {
    id: row
    property bool done: false
    property string symbol
    property string title
    property string detail
    property bool optional: false

    readonly property color green: "#30d158"
    width: parent ? parent.width : 380
    height: content.implicitHeight + 24
    radius: 14
    color: done ? Qt.rgba(green.r, green.g, green.b, 0.1) : Qt.rgba(1, 1, 1, optional ? 0.03 : 0.06)
    border.width: 1
    border.color: done ? Qt.rgba(green.r, green.g, green.b, 0.4) : Qt.rgba(1, 1, 1, 0.08)
    Behavior on color { ColorAnimation { duration: 300 } }

    Row {
        id: content
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 12
        Rectangle {
            width: 34
            height: 34
            radius: 17
            color: row.done ? row.green : Qt.rgba(1, 1, 1, 0.08)
            SymbolImage {
                anchors.centerIn: parent
                name: row.done ? "checkmark" : row.symbol
                size: 14
                tint: row.done ? "black" : Qt.rgba(1, 1, 1, 0.8)
            }
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Text {
                text: row.title
                color: row.done && !row.optional ? Qt.rgba(1, 1, 1, 0.4) : "white"
                font.pixelSize: 14
                font.weight: Font.DemiBold
                font.strikeout: row.done && !row.optional
            }
            Text {
                text: row.detail
                color: Qt.rgba(1, 1, 1, 0.55)
                font.pixelSize: 12
            }
        }
    }
}
