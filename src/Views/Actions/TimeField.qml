import QtQuick
import Halvane

// A labelled time field of the range picker. Every text the user types that reads as a time is
// stored at once, limited to the file; the field shows the stored value's text whenever the user
// isn't typing in it, and again once they leave it (Return, Tab or a click elsewhere).
Row {
    id: field
    property string label
    property real value: 0
    property real duration: 0
    signal edited(real value)
    readonly property string shown: FileActionViews.formatTime(value)
    spacing: 4

    // The text is set, never bound: a binding is evaluated again whenever a typed value is
    // stored, and would rewrite the text under the user's own typing.
    onShownChanged: if (!input.typing) input.text = shown

    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: field.label
        color: Qt.rgba(1, 1, 1, 0.55)
        font.pixelSize: 11
    }
    Rectangle {
        id: box
        width: 48
        height: input.implicitHeight + 8
        radius: 7
        color: Qt.rgba(1, 1, 1, 0.08)
        // The ring of the field that has the keys, as Tab moves them from control to control.
        Rectangle {
            objectName: "timeFocusRing"
            visible: input.activeFocus
            x: -3
            y: -3
            width: box.width + 6
            height: box.height + 6
            radius: box.radius + 3
            color: "transparent"
            border.width: 2
            border.color: "#0a84ff"
        }
        TextInput {
            id: input
            objectName: "timeInput"
            // Tab and Shift+Tab leave the field for the next control, which the field leaves
            // showing the value the action will use.
            activeFocusOnTab: true
            anchors.fill: parent
            anchors.topMargin: 4
            anchors.bottomMargin: 4
            horizontalAlignment: TextInput.AlignHCenter
            color: "white"
            font.family: "monospace"
            font.pixelSize: 12
            clip: true
            selectByMouse: true
            property bool typing: false
            Component.onCompleted: text = field.shown
            onTextEdited: {
                typing = true
                var typed = FileActionViews.typedTime(text, field.duration, field.value)
                if (typed !== field.value)
                    field.edited(typed)
            }
            onEditingFinished: showStored()
            onActiveFocusChanged: if (!activeFocus) showStored()
            function showStored() {
                typing = false
                text = field.shown
            }
            Text {
                anchors.centerIn: parent
                visible: input.text.length === 0
                text: "0:00"
                color: Qt.rgba(1, 1, 1, 0.3)
                font: input.font
            }
        }
    }
}
