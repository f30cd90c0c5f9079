import QtQuick
import QtQuick.Controls.Basic
import Halvane

// The card of one headline: its text, size, weight and colour; a tap anywhere selects it.
Rectangle {
    id: card
    required property textLayer headline
    required property int layerIndex
    readonly property int weightIndex: EditorControls.headlineWeights[layerIndex] ?? 2
    property bool selected: false
    signal select()
    signal remove()

    width: parent ? parent.width : 268
    height: column.implicitHeight + 20
    radius: 10
    color: Qt.rgba(1, 1, 1, selected ? 0.07 : 0.035)
    border.width: 1
    border.color: selected ? Qt.rgba(0.04, 0.52, 1, 0.6) : "transparent"

    TapHandler {
        onTapped: card.select()
    }

    Column {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 10
        spacing: 8
        Row {
            width: parent.width
            spacing: 6
            TextArea {
                id: field
                objectName: "headlineText"
                width: parent.width - 28
                height: Math.min(Math.max(implicitHeight, 24), 3 * 17 + 8)
                text: card.headline.text
                textFormat: TextEdit.PlainText
                placeholderText: "Text"
                wrapMode: TextEdit.Wrap
                color: "white"
                font.pixelSize: 13
                font.weight: Font.Medium
                background: null
                onTextChanged: if (text !== card.headline.text) EditorControls.setHeadlineText(card.layerIndex, text)
                onActiveFocusChanged: if (activeFocus) card.select()
            }
            Item {
                width: 22
                height: 22
                SymbolImage {
                    anchors.centerIn: parent
                    name: "trash"
                    tint: Qt.rgba(1, 1, 1, 0.55)
                    size: 11
                }
                KeyTap {
                    onClicked: card.remove()
                }
                PanelToolTip {
                    text: "Remove"
                    delay: 600
                }
            }
        }
        Row {
            width: parent.width
            spacing: 8
            Slider {
                objectName: "headlineSize"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 92 - 24 - 16
                from: 20
                to: 160
                value: card.headline.size
                onMoved: EditorControls.setHeadlineSize(card.layerIndex, value)
            }
            ComboBox {
                objectName: "headlineWeight"
                anchors.verticalCenter: parent.verticalCenter
                width: 92
                height: 24
                font.pixelSize: 11
                model: EditorControls.weightNames()
                currentIndex: card.weightIndex
                onActivated: (index) => EditorControls.setHeadlineWeight(card.layerIndex, index)
            }
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 24
                height: 24
                radius: 12
                color: card.headline.color
                border.color: Qt.rgba(1, 1, 1, 0.3)
                border.width: 1
                KeyTap {
                    onClicked: colours.open()
                }
            }
        }
    }
    ColorPickerDialog {
        id: colours
        selectedColor: card.headline.color
        onPicked: (color) => EditorControls.setHeadlineColor(card.layerIndex, color)
    }
}
