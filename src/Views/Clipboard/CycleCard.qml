import QtQuick
import Halvane

// One card of the cycle strip: the kind's symbol and the entry's position, a colour bar for a
// colour, and the text on up to three lines (one for a colour). The selected card is white and a
// little larger.
Rectangle {
    id: cardView
    property cycleCard card
    readonly property bool selected: card.selected
    readonly property color ink: selected ? Qt.rgba(0, 0, 0, 0.6) : Qt.rgba(1, 1, 1, 0.55)

    objectName: "cycleCard"
    width: 84
    height: 70
    radius: 11
    color: selected ? "white" : Qt.rgba(1, 1, 1, 0.06)
    scale: selected ? 1.06 : 1
    Behavior on scale { SpringAnimation { spring: 5; damping: 0.5 } }
    Behavior on color { ColorAnimation { duration: 160 } }

    Column {
        anchors.fill: parent
        anchors.margins: 8
        spacing: 4
        Row {
            spacing: 4
            SymbolImage {
                anchors.verticalCenter: parent.verticalCenter
                name: cardView.card.symbol
                size: 9
                tint: cardView.ink
            }
            Text {
                id: numberText
                objectName: "cycleCardNumber"
                anchors.verticalCenter: parent.verticalCenter
                text: cardView.card.number
                color: cardView.ink
                font.pixelSize: 10
                font.bold: true
            }
        }
        Rectangle {
            objectName: "cycleCardBar"
            visible: cardView.card.isColor
            width: parent.width
            height: 18
            radius: 5
            color: cardView.card.swatch
        }
        Text {
            objectName: "cycleCardText"
            width: parent.width
            text: cardView.card.text
            color: cardView.selected ? "black" : Qt.rgba(1, 1, 1, 0.85)
            wrapMode: Text.Wrap
            maximumLineCount: cardView.card.isColor ? 1 : 3
            elide: Text.ElideRight
            font.pixelSize: 11
            font.family: cardView.card.isCode ? "monospace" : numberText.font.family
        }
    }
}
