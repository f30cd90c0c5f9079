import QtQuick
import QtQuick.Controls
import Halvane

// One entry of the clipboard history: its kind's icon (a swatch for a colour), the one-line
// title, the meta line (host, application, age, length), and on hover the buttons to open a
// link, copy and delete. A click copies; the context menu offers Copy and Delete.
Item {
    id: row
    required property string itemId
    required property string title
    required property string host
    required property string app
    required property string age
    required property string chars
    required property string tooltip
    required property bool openable
    required property string symbol
    required property bool isLink
    required property bool isCode
    required property bool isColor
    required property color swatch
    property bool copied: false
    signal copy()
    signal remove()
    signal openLink()

    readonly property bool hovered: hover.hovered
    readonly property color green: "#30d158"
    readonly property color blue: "#0a84ff"
    readonly property color muted: Qt.rgba(1, 1, 1, 0.55)
    readonly property color kindTint: isLink ? blue : isCode ? green : "#8e8e93"

    implicitHeight: content.implicitHeight + 12

    ListRowBackground {
        anchors.fill: parent
        hover: row.hovered
        highlight: row.copied ? row.green : "transparent"
    }

    Row {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 9
        anchors.rightMargin: 9
        anchors.verticalCenter: parent.verticalCenter
        spacing: 11

        Item {
            width: 30
            height: 30
            anchors.verticalCenter: parent.verticalCenter
            Rectangle {
                objectName: "clipSwatch"
                anchors.fill: parent
                visible: row.isColor
                radius: 9
                color: row.swatch
                border.width: 0.5
                border.color: Qt.rgba(1, 1, 1, 0.2)
            }
            RowTile {
                visible: !row.isColor
                size: 30
                tint: row.kindTint
                SymbolImage {
                    name: row.symbol
                    size: 11.5
                    tint: row.isLink ? row.blue : row.isCode ? row.green : Qt.rgba(1, 1, 1, 0.75)
                }
            }
        }

        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: content.width - 30 - trailing.width - 2 * content.spacing
            spacing: 2
            Text {
                objectName: "clipTitle"
                width: parent.width
                text: row.title
                color: "white"
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: row.isCode ? 12 : 13
                font.family: row.isCode ? "monospace" : ageText.font.family
                font.weight: row.isCode ? Font.Normal : Font.Medium
            }
            Row {
                spacing: 4
                Text {
                    objectName: "clipHost"
                    visible: row.host.length > 0
                    text: row.host
                    color: Qt.rgba(row.blue.r, row.blue.g, row.blue.b, 0.85)
                    font.pixelSize: 11
                }
                Text { visible: row.host.length > 0; text: "·"; color: row.muted; font.pixelSize: 11 }
                Text {
                    objectName: "clipApp"
                    visible: row.app.length > 0
                    text: row.app
                    color: row.muted
                    font.pixelSize: 11
                }
                Text { visible: row.app.length > 0; text: "·"; color: row.muted; font.pixelSize: 11 }
                Text { id: ageText; objectName: "clipAge"; text: row.age; color: row.muted; font.pixelSize: 11 }
                Text {
                    objectName: "clipChars"
                    visible: row.chars.length > 0
                    text: row.chars
                    color: row.muted
                    font.pixelSize: 11
                }
            }
        }

        Item {
            id: trailing
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(copiedLabel.visible ? copiedLabel.implicitWidth : 0, buttons.visible ? buttons.implicitWidth : 0)
            height: 24

            Row {
                id: copiedLabel
                objectName: "clipCopied"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                visible: row.copied
                spacing: 3
                SymbolImage { anchors.verticalCenter: parent.verticalCenter; name: "checkmark.circle.fill"; size: 11; tint: row.green }
                Text { text: "Copied"; color: row.green; font.pixelSize: 11; font.weight: Font.DemiBold }
            }
            Row {
                id: buttons
                objectName: "clipButtons"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                visible: row.hovered && !row.copied
                spacing: 5
                RowIconButton {
                    objectName: "clipOpen"
                    visible: row.openable
                    symbol: "arrow.up.forward"
                    help: "Open link"
                    onClicked: row.openLink()
                }
                RowIconButton { symbol: "doc.on.doc"; help: "Copy"; onClicked: row.copy() }
                RowIconButton { symbol: "trash"; help: "Delete"; tint: "#ff453a"; onClicked: row.remove() }
            }
        }
    }

    HoverHandler { id: hover }
    // The buttons handle their own taps; anywhere else a click copies.
    TapHandler {
        acceptedButtons: Qt.LeftButton
        onTapped: (point) => {
            const p = buttons.mapFromItem(row, point.position)
            if (!buttons.visible || !buttons.contains(p))
                row.copy()
        }
    }
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: menu.popup()
    }
    PanelToolTip { text: row.tooltip }

    NotchMenu {
        id: menu
        NotchMenuItem { text: "Copy"; onTriggered: row.copy() }
        NotchMenuItem { text: "Delete"; onTriggered: row.remove() }
    }
}
