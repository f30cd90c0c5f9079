import QtQuick
import QtQuick.Controls.Basic
import Halvane

// The card of the selected mark: its text or number, colour, fill, size or width, and delete.
// Writes go to the mark with the card's id and are dropped once it is gone.
Rectangle {
    id: card
    objectName: "selectedMark"
    readonly property annotation mark: EditorControls.selectedMark
    width: parent ? parent.width : 268
    height: column.implicitHeight + 24
    radius: 12
    color: Qt.rgba(0.04, 0.52, 1, 0.08)
    border.width: 1
    border.color: Qt.rgba(0.04, 0.52, 1, 0.3)

    Column {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 12
        spacing: 10
        Item {
            width: parent.width
            height: 18
            Text {
                objectName: "markHeader"
                anchors.verticalCenter: parent.verticalCenter
                text: EditorControls.selectedHeader
                color: Qt.rgba(1, 1, 1, 0.55)
                font.pixelSize: 11
                font.weight: Font.DemiBold
                font.letterSpacing: 0.5
            }
            Item {
                anchors.right: parent.right
                width: 20
                height: 18
                SymbolImage {
                    anchors.centerIn: parent
                    name: "trash"
                    tint: Qt.rgba(1, 1, 1, 0.7)
                    size: 12
                }
                KeyTap {
                    onClicked: ShotDocument.deleteSelection()
                }
                PanelToolTip {
                    text: "Delete (Backspace)"
                    delay: 600
                }
            }
        }
        TextArea {
            objectName: "markText"
            visible: EditorControls.markHasText
            width: parent.width
            height: Math.min(Math.max(implicitHeight, 26), 4 * 16 + 10)
            text: card.mark.text
            textFormat: TextEdit.PlainText
            placeholderText: "Text"
            wrapMode: TextEdit.Wrap
            color: "white"
            font.pixelSize: 12
            background: Rectangle {
                radius: 5
                color: Qt.rgba(1, 1, 1, 0.06)
                border.color: Qt.rgba(1, 1, 1, 0.15)
            }
            onTextChanged: if (text !== card.mark.text) EditorControls.setMarkText(EditorControls.markId, text)
        }
        Row {
            visible: EditorControls.markHasNumber
            spacing: 8
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "Number " + card.mark.number
                color: "white"
                font.pixelSize: 12
            }
            EditorButton {
                objectName: "numberDown"
                small: true
                title: "−"
                onClicked: EditorControls.setMarkNumber(EditorControls.markId, card.mark.number - 1)
            }
            EditorButton {
                objectName: "numberUp"
                small: true
                title: "+"
                onClicked: EditorControls.setMarkNumber(EditorControls.markId, card.mark.number + 1)
            }
        }
        Row {
            spacing: 10
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "Colour"
                color: "white"
                font.pixelSize: 12
            }
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 22
                height: 22
                radius: 11
                color: card.mark.color
                border.color: Qt.rgba(1, 1, 1, 0.3)
                KeyTap {
                    onClicked: markColours.open()
                }
            }
            CheckBox {
                objectName: "markToggle"
                visible: EditorControls.markToggle.length > 0
                anchors.verticalCenter: parent.verticalCenter
                text: EditorControls.markToggle
                font.pixelSize: 12
                checked: card.mark.filled
                onToggled: EditorControls.setMarkFilled(EditorControls.markId, checked)
            }
        }
        Row {
            visible: EditorControls.markSizeLabel.length > 0
            width: parent.width
            spacing: 10
            Text {
                anchors.verticalCenter: parent.verticalCenter
                width: 40
                text: EditorControls.markSizeLabel
                color: "white"
                font.pixelSize: 12
            }
            Slider {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 50
                from: EditorControls.markSizeFrom
                to: EditorControls.markSizeTo
                value: EditorControls.markSize
                onMoved: EditorControls.setMarkSize(EditorControls.markId, value)
            }
        }
    }
    ColorPickerDialog {
        id: markColours
        selectedColor: card.mark.color
        onPicked: (color) => EditorControls.setMarkColor(EditorControls.markId, color)
    }
}
