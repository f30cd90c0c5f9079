pragma ComponentBehavior: Bound
import QtQuick
import Halvane

// The miniature command bar: types its three example queries one after another, for ever, and
// shows what each finds once it is complete.
Item {
    id: bar
    property bool animated: true
    width: 330
    height: 150

    MiniTyping {
        id: typing
        running: bar.animated
        Component.onCompleted: if (!bar.animated) typing.settle(1)
    }

    NotchShape {
        width: 330
        height: 150
        topRadius: 6
        bottomRadius: 16
    }
    Column {
        x: 12
        width: 306
        spacing: 6
        Item { width: 1; height: 22 }
        Rectangle {
            width: parent.width
            height: 22
            radius: 6
            color: Qt.rgba(1, 1, 1, 0.09)
            Row {
                x: 8
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6
                SymbolImage { anchors.verticalCenter: parent.verticalCenter; name: "magnifyingglass"; size: 9; tint: Qt.rgba(1, 1, 1, 0.6) }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: typing.typed.length ? typing.typed : " "
                    color: "white"
                    font.pixelSize: 11
                    font.weight: Font.Medium
                }
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 1
                    height: 11
                    color: Qt.rgba(1, 1, 1, 0.8)
                    opacity: typing.complete ? 0 : 1
                }
            }
        }
        Repeater {
            model: typing.rowTitles
            delegate: Rectangle {
                id: row
                required property string modelData
                required property int index
                readonly property color tint: Qt.lighter(typing.rowTints[row.index], 1) // the name as a colour
                readonly property bool answer: modelData === "36"
                width: 306
                height: 21
                radius: 5
                color: index === 0 ? Qt.rgba(1, 1, 1, 0.1) : "transparent"
                opacity: typing.complete ? 1 : 0
                Behavior on opacity { SequentialAnimation {
                    PauseAnimation { duration: row.index * 60 }
                    NumberAnimation { duration: 250 }
                } }
                Row {
                    x: 6
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 6
                    Rectangle {
                        width: 16
                        height: 16
                        radius: 4
                        color: Qt.rgba(row.tint.r, row.tint.g, row.tint.b, 0.18)
                        SymbolImage { anchors.centerIn: parent; name: typing.rowSymbols[row.index]; size: 9; tint: row.tint }
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: row.modelData
                        color: row.answer ? "#ff9f0a" : "white"
                        font.pixelSize: row.answer ? 12 : 10
                        font.weight: row.answer ? Font.Bold : Font.Medium
                    }
                }
                SymbolImage {
                    visible: row.index === 0
                    anchors.right: parent.right
                    anchors.rightMargin: 6
                    anchors.verticalCenter: parent.verticalCenter
                    name: "return"
                    size: 8
                    tint: Qt.rgba(1, 1, 1, 0.6)
                }
            }
        }
    }
}
