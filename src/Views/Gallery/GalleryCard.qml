import QtQuick
import QtQuick.Controls
import Halvane

// One tile of the gallery grid: the entry's symbol, title and blurb, and a green check when a
// widget from it is already in the notch.
Item {
    id: card
    required property galleryEntry entry
    property bool installed: false
    signal open()

    implicitHeight: Math.max(82, body.implicitHeight + 18)
    scale: area.containsMouse ? 1.02 : 1
    Behavior on scale { NumberAnimation { duration: 150; easing.type: Easing.OutQuad } }

    NotchSurface {
        anchors.fill: parent
        radius: 12
        tint: area.containsMouse ? card.entry.tint : "transparent"
    }

    Column {
        id: body
        x: 9
        y: 9
        width: parent.width - 18
        spacing: 5
        Item {
            width: parent.width
            height: 16
            SymbolImage {
                name: card.entry.symbol
                size: 14
                tint: card.entry.tint
            }
            SymbolImage {
                id: check
                anchors.right: parent.right
                visible: card.installed
                name: "checkmark.circle.fill"
                size: 11
                tint: "#34C759"
                PanelToolTip {
                    text: "Already in your notch (adding again makes another)"
                }
            }
        }
        Text {
            objectName: "galleryTitle"
            width: parent.width
            text: card.entry.title
            color: "white"
            font.pixelSize: 12
            font.weight: Font.DemiBold
            elide: Text.ElideRight
        }
        Text {
            width: parent.width
            text: card.entry.blurb
            color: Qt.rgba(1, 1, 1, 0.55)
            font.pixelSize: 10
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: card.open()
    }
}
