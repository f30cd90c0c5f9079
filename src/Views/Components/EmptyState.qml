import QtQuick
import Halvane

// The placeholder of an empty tab: a symbol on a soft disc, a title and, when given, a detail.
Item {
    id: empty
    property string symbol
    property string title
    property string detail

    Column {
        anchors.centerIn: parent
        width: Math.min(420, parent.width)
        spacing: 10

        Rectangle {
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
            anchors.horizontalCenter: parent.horizontalCenter
            text: empty.title
            color: "white"
            font.pixelSize: 14
            font.weight: Font.DemiBold
        }
        Text {
            width: parent.width
            visible: empty.detail.length > 0
            text: empty.detail
            color: Qt.rgba(1, 1, 1, 0.55)
            font.pixelSize: 12
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
        }
    }
}
