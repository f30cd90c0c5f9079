import QtQuick
import Halvane

// The placeholder of an empty tab: a symbol on a soft disc, a title and, when given, a detail.
// In a space too short for all of it (a widget's preview card) the disc goes first, then the
// detail ends in an ellipsis on its last whole line, so nothing is cut through the middle.
Item {
    id: empty
    property string symbol
    property string title
    property string detail

    readonly property real textHeight: heading.height + (note.visible ? column.spacing + note.fullHeight : 0)
    readonly property bool roomForDisc: height <= 0 || height >= disc.height + column.spacing + textHeight

    Column {
        id: column
        anchors.centerIn: parent
        width: Math.min(420, parent.width)
        spacing: 10

        Rectangle {
            id: disc
            visible: empty.roomForDisc
            anchors.horizontalCenter: parent.horizontalCenter
            width: 52
            height: 52
            radius: 26
            gradient: Gradient {
                GradientStop { position: 0; color: Qt.rgba(1, 1, 1, 0.14) }
                GradientStop { position: 1; color: Qt.rgba(1, 1, 1, 0.03) }
            }
            border.color: Qt.rgba(1, 1, 1, 0.08)
            border.width: 0.5
            SymbolImage {
                anchors.centerIn: parent
                name: empty.symbol
                tint: Qt.rgba(1, 1, 1, 0.75)
                size: 24
            }
        }
        Text {
            id: heading
            anchors.horizontalCenter: parent.horizontalCenter
            text: empty.title
            color: "white"
            font.pixelSize: 14
            font.weight: Font.DemiBold
        }
        Text {
            id: note
            objectName: "emptyDetail"
            // The detail's height with every line shown, from a twin that is never drawn.
            readonly property real fullHeight: full.height
            readonly property int linesThatFit: Math.max(1, Math.floor((empty.height - heading.height - column.spacing) / Math.max(1, fontMetrics.height)))
            width: parent.width
            visible: empty.detail.length > 0
            text: empty.detail
            color: Qt.rgba(1, 1, 1, 0.55)
            font.pixelSize: 12
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            maximumLineCount: empty.height > 0 && !empty.roomForDisc ? linesThatFit : 1000
            elide: Text.ElideRight
            FontMetrics {
                id: fontMetrics
                font: note.font
            }
            Text {
                id: full
                visible: false
                width: note.width
                text: note.text
                font: note.font
                wrapMode: note.wrapMode
            }
        }
    }
}
