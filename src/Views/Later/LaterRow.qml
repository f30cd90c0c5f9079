pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Halvane

// One entry of the Later list: a letter tile for a link (coloured by its host) or a note tile,
// the title with a pin when pinned, the meta line (lead text, tags, age), and on hover the Pin,
// Copy and Delete buttons. A click runs `tap` (the tab opens a link or expands a note); an
// expanded note shows its whole text below.
Item {
    id: row
    required property string itemId
    required property string title
    required property bool pinned
    required property list<string> tags
    required property string age
    required property string lead
    required property string letter
    required property color tile
    required property bool isLink
    required property string text
    required property string help
    property bool expanded: false
    signal tap()
    signal togglePin()
    signal copy()
    signal remove()

    readonly property bool hovered: hover.hovered
    readonly property color muted: Qt.rgba(1, 1, 1, 0.55)
    readonly property color yellow: "#ffd60a"
    readonly property color orange: "#ff9f0a"
    readonly property bool showsText: expanded && text.length > 0

    implicitHeight: column.implicitHeight + 12

    ListRowBackground {
        anchors.fill: parent
        hover: row.hovered || row.expanded
    }

    Column {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 9
        anchors.rightMargin: 9
        anchors.verticalCenter: parent.verticalCenter
        spacing: 7

        Row {
            id: line
            width: parent.width
            spacing: 11

            RowTile {
                anchors.verticalCenter: parent.verticalCenter
                size: 30
                tint: row.isLink ? row.tile : row.yellow
                Text {
                    objectName: "laterLetter"
                    visible: row.isLink
                    text: row.letter
                    color: "white"
                    font.pixelSize: 13
                    font.bold: true
                }
                SymbolImage {
                    visible: !row.isLink
                    name: "note.text"
                    size: 12
                    tint: row.yellow
                }
            }

            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: line.width - 30 - trailing.width - 2 * line.spacing
                spacing: 2
                Row {
                    width: parent.width
                    spacing: 5
                    SymbolImage {
                        objectName: "laterPin"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: row.pinned
                        name: "pin.fill"
                        size: 9
                        tint: row.orange
                        rotation: 35
                    }
                    Text {
                        objectName: "laterTitle"
                        width: parent.width - (row.pinned ? 14 : 0)
                        text: row.title
                        color: "white"
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.pixelSize: 13
                        font.weight: Font.Medium
                    }
                }
                Row {
                    id: meta
                    spacing: 5
                    Text {
                        objectName: "laterLead"
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(implicitWidth, 300)
                        text: row.lead
                        color: row.muted
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.pixelSize: 11
                    }
                    Repeater {
                        model: row.tags
                        delegate: Rectangle {
                            id: tagChip
                            required property string modelData
                            objectName: "laterTag"
                            y: (meta.height - height) / 2
                            width: tagText.implicitWidth + 10
                            height: tagText.implicitHeight + 2
                            radius: height / 2
                            color: Qt.rgba(1, 1, 1, 0.08)
                            Text {
                                id: tagText
                                anchors.centerIn: parent
                                text: "#" + tagChip.modelData
                                color: Qt.rgba(1, 1, 1, 0.75)
                                font.pixelSize: 10
                                font.weight: Font.DemiBold
                            }
                        }
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: row.age
                        color: row.muted
                        font.pixelSize: 11
                    }
                }
            }

            Item {
                id: trailing
                anchors.verticalCenter: parent.verticalCenter
                width: buttons.implicitWidth
                height: 24
                Row {
                    id: buttons
                    objectName: "laterButtons"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    visible: row.hovered
                    spacing: 5
                    RowIconButton {
                        symbol: row.pinned ? "pin.slash" : "pin"
                        help: row.pinned ? "Unpin" : "Pin"
                        tint: row.orange
                        onClicked: row.togglePin()
                    }
                    RowIconButton { symbol: "doc.on.doc"; help: "Copy"; onClicked: row.copy() }
                    RowIconButton { symbol: "trash"; help: "Delete"; tint: "#ff453a"; onClicked: row.remove() }
                }
                SymbolImage {
                    objectName: "laterChevron"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    visible: !row.hovered && !row.isLink && row.text.length > 0
                    name: "chevron.down"
                    size: 9
                    tint: Qt.rgba(1, 1, 1, 0.3)
                    rotation: row.expanded ? 180 : 0
                    Behavior on rotation { NumberAnimation { duration: 200 } }
                }
            }
        }

        Rectangle {
            objectName: "laterFullText"
            visible: row.showsText
            x: 41
            width: parent.width - 41
            height: visible ? full.implicitHeight + 20 : 0
            radius: 10
            color: Qt.rgba(0, 0, 0, 0.35)
            TextEdit {
                id: full
                anchors.fill: parent
                anchors.margins: 10
                text: row.text
                color: "white"
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                font.pixelSize: 12
            }
        }
    }

    HoverHandler { id: hover }
    // The buttons handle their own taps; anywhere else a click is the row's.
    TapHandler {
        onTapped: (point) => {
            const p = buttons.mapFromItem(row, point.position)
            if (!buttons.visible || !buttons.contains(p))
                row.tap()
        }
    }
    PanelToolTip { text: row.help }
}
