import QtQuick
import Halvane

// A borderless one-line field of the options section on a faint rounded fill.
Rectangle {
    id: field
    property string text
    property string placeholder
    property bool monospaced: false
    signal edited(string text)
    signal accepted()

    height: input.implicitHeight + 10
    radius: 8
    color: Qt.rgba(1, 1, 1, 0.08)

    // The ring of the field that has the keys, as Tab moves them from control to control.
    Rectangle {
        visible: input.activeFocus
        x: -3
        y: -3
        width: parent.width + 6
        height: parent.height + 6
        radius: field.radius + 3
        color: "transparent"
        border.width: 2
        border.color: "#0a84ff"
    }
    TextInput {
        id: input
        anchors.fill: parent
        activeFocusOnTab: true
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        anchors.topMargin: 5
        anchors.bottomMargin: 5
        color: "white"
        font.pointSize: 9.375 // 12.5 px
        font.family: field.monospaced ? "monospace" : ""
        clip: true
        selectByMouse: true
        text: field.text
        onTextEdited: field.edited(text)
        onAccepted: field.accepted()
        Text {
            anchors.fill: parent
            visible: input.text.length === 0
            text: field.placeholder
            color: Qt.rgba(1, 1, 1, 0.3)
            font: input.font
        }
    }
}
