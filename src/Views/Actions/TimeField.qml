import QtQuick
import Halvane

// A labelled time field of the range picker. It shows the stored value as a time text, except
// while the user types in it; every edit that reads as a time is stored, limited to the file.
Row {
    id: field
    property string label
    property real value: 0
    property real duration: 0
    signal edited(real value)
    spacing: 4

    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: field.label
        color: Qt.rgba(1, 1, 1, 0.55)
        font.pixelSize: 11
    }
    Rectangle {
        width: 48
        height: input.implicitHeight + 8
        radius: 7
        color: Qt.rgba(1, 1, 1, 0.08)
        TextInput {
            id: input
            objectName: "timeInput"
            anchors.fill: parent
            anchors.topMargin: 4
            anchors.bottomMargin: 4
            horizontalAlignment: TextInput.AlignHCenter
            color: "white"
            font.family: "monospace"
            font.pixelSize: 12
            clip: true
            selectByMouse: true
            // The stored value's text, until the user types.
            text: FileActionViews.formatTime(field.value)
            onTextEdited: {
                var typed = FileActionViews.typedTime(text, field.duration, field.value)
                if (typed !== field.value)
                    field.edited(typed)
            }
            onActiveFocusChanged: {
                if (!activeFocus)
                    text = Qt.binding(() => FileActionViews.formatTime(field.value))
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
