import QtQuick
import Halvane

// The text field of the notch's tabs: an icon, a one-line field and optional trailing content, on
// a rounded fill that lightens and takes the tint while the field has focus.
Rectangle {
    id: field
    property string icon
    property string placeholder
    property alias text: input.text
    property alias focused: input.activeFocus
    property color tint: "white"
    property alias trailing: trailingSlot.data
    readonly property alias input: input
    signal submitted()

    function takeFocus() { input.forceActiveFocus() }

    implicitHeight: Math.max(input.implicitHeight, 16) + 16
    radius: 12
    color: focused ? Qt.rgba(1, 1, 1, 0.09) : Qt.rgba(1, 1, 1, 0.06)
    border.width: 1
    border.color: focused ? Qt.rgba(tint.r, tint.g, tint.b, 0.5) : Qt.rgba(1, 1, 1, 0.08)
    Behavior on color { ColorAnimation { duration: 180; easing.type: Easing.OutQuad } }
    Behavior on border.color { ColorAnimation { duration: 180; easing.type: Easing.OutQuad } }

    Row {
        id: fieldRow
        anchors.fill: parent
        anchors.leftMargin: 11
        anchors.rightMargin: 11
        spacing: 9
        SymbolImage {
            id: glyph
            anchors.verticalCenter: parent.verticalCenter
            name: field.icon
            size: 13
            tint: field.focused ? field.tint : Qt.rgba(1, 1, 1, 0.55)
            // One bounce each time focus comes or goes.
            SequentialAnimation on scale {
                id: bounce
                running: false
                NumberAnimation { to: 1.25; duration: 110; easing.type: Easing.OutQuad }
                NumberAnimation { to: 1; duration: 220; easing.type: Easing.OutBack }
            }
        }
        TextInput {
            id: input
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - glyph.width - trailingSlot.width - fieldRow.spacing * 2
            color: "white"
            selectionColor: Qt.rgba(field.tint.r, field.tint.g, field.tint.b, 0.45)
            font.pixelSize: 13
            clip: true
            onAccepted: field.submitted()
            onActiveFocusChanged: bounce.restart()
            Text {
                anchors.fill: parent
                visible: !input.text.length
                text: field.placeholder
                color: Qt.rgba(1, 1, 1, 0.35)
                font: input.font
                elide: Text.ElideRight
            }
        }
        // A Row sizes itself from its children's sizes alone, so trailing content may centre
        // itself on the slot without feeding its position back into the slot's height.
        Row {
            id: trailingSlot
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
