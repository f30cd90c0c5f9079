import QtQuick
import QtQuick.Layouts
import Halvane

// The bar under the Agents tab's list that offers to install or upgrade hooks: a symbol, a text
// of at most two lines and the buttons given as children.
Rectangle {
    id: bar
    property string symbol
    property string text
    property color textColor: Qt.rgba(1, 1, 1, 0.55)
    default property alias buttons: buttonRow.data

    height: Math.max(buttonRow.height, label.height) + 14
    radius: 12
    color: Qt.rgba(1, 1, 1, 0.06)

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        spacing: 8
        SymbolImage {
            name: bar.symbol
            tint: "#FF9F0A"
            size: 14
        }
        Text {
            id: label
            objectName: "barText"
            Layout.fillWidth: true
            text: bar.text
            color: bar.textColor
            font.pixelSize: 12
            wrapMode: Text.WordWrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        Row {
            id: buttonRow
            spacing: 8
        }
    }
}
