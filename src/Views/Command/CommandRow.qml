import QtQuick
import Halvane

// One entry of the command bar: its tinted tile, title and subtitle, and on the highlighted row
// the verb that Return runs. The answer row is taller, its title a large orange number.
Rectangle {
    id: row
    property string title
    property string subtitle
    property string symbol
    property color tint: "white"
    property string hint
    property bool isAnswer: false
    property bool selected: false
    signal activated()
    signal pointed()

    // White entries (tabs, clips) sit on a grey tile with a softened white symbol.
    readonly property bool whiteTint: Qt.colorEqual(tint, "white")
    readonly property color grey: "#8e8e93"
    readonly property real verticalPadding: isAnswer ? 7 : 5

    implicitHeight: Math.max(tile.height, texts.implicitHeight) + 2 * verticalPadding
    radius: 10
    color: Qt.rgba(1, 1, 1, selected ? 0.12 : 0)
    Behavior on color { ColorAnimation { duration: 100; easing.type: Easing.OutQuad } }

    RowTile {
        id: tile
        objectName: "tile"
        anchors.left: parent.left
        anchors.leftMargin: 9
        anchors.verticalCenter: parent.verticalCenter
        size: row.isAnswer ? 30 : 26
        tint: row.whiteTint ? row.grey : row.tint
        SymbolImage {
            objectName: "tileSymbol"
            name: row.symbol
            size: row.isAnswer ? 13 : 11
            tint: row.whiteTint ? Qt.rgba(1, 1, 1, 0.85) : row.tint
        }
    }

    Column {
        id: texts
        anchors.left: tile.right
        anchors.leftMargin: 10
        anchors.right: hintRow.left
        anchors.rightMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        spacing: 1
        Text {
            objectName: "rowTitle"
            width: parent.width
            text: row.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            color: row.isAnswer ? "#ff9f0a" : "white"
            font.pointSize: row.isAnswer ? 12 : 9.375 // 16 or 12.5 px
            font.weight: row.isAnswer ? Font.Bold : Font.Medium
        }
        Text {
            objectName: "rowSubtitle"
            width: parent.width
            visible: row.subtitle.length > 0
            text: row.subtitle
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            color: Qt.rgba(1, 1, 1, 0.55)
            font.pointSize: 7.875 // 10.5 px
        }
    }

    Row {
        id: hintRow
        objectName: "hint"
        anchors.right: parent.right
        anchors.rightMargin: 9
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
        opacity: row.selected ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 100; easing.type: Easing.OutQuad } }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: row.hint
            textFormat: Text.PlainText
            color: Qt.rgba(1, 1, 1, 0.75)
            font.pointSize: 7.875 // 10.5 px
            font.weight: Font.DemiBold
        }
        SymbolImage {
            anchors.verticalCenter: parent.verticalCenter
            name: "return"
            size: 9
            tint: Qt.rgba(1, 1, 1, 0.75)
        }
    }

    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        onEntered: row.pointed()
        onClicked: row.activated()
    }
}
