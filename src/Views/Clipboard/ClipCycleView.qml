pragma ComponentBehavior: Bound

import QtQuick
import Halvane

// The clip-cycle overlay, in place of the tab while a cycle runs: up to seven cards around the
// selected entry, its preview, and a footer with its position, source and the keys. It only
// reads: the cycler moves the selection through NotchModel.clipCycle.
Item {
    id: view
    readonly property color muted: Qt.rgba(1, 1, 1, 0.55)
    readonly property color card: Qt.rgba(1, 1, 1, 0.06)

    ClipCycleCards {
        id: cycle
        store: ClipboardStore
        cycle: NotchModel.clipCycle
    }

    component KeyCap: Rectangle {
        id: keyCap
        property string key
        implicitWidth: keyText.implicitWidth + 10
        implicitHeight: keyText.implicitHeight + 2
        radius: 4
        color: Qt.rgba(1, 1, 1, 0.14)
        Text {
            id: keyText
            anchors.centerIn: parent
            text: keyCap.key
            color: "white"
            font.pixelSize: 10
            font.weight: Font.DemiBold
        }
    }

    component Hint: Row {
        id: hint
        property list<string> keys
        property string label
        spacing: 3
        Repeater {
            model: hint.keys
            delegate: KeyCap {
                required property string modelData
                y: (hint.height - height) / 2
                key: modelData
            }
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: hint.label
            color: view.muted
            font.pixelSize: 11
        }
    }

    EmptyState {
        objectName: "cycleEmpty"
        anchors.fill: parent
        visible: cycle.empty
        symbol: "doc.on.clipboard"
        title: "Nothing copied yet"
        detail: ""
    }

    Column {
        id: previewColumn
        anchors.fill: parent
        anchors.leftMargin: 6
        anchors.rightMargin: 6
        visible: !cycle.empty
        spacing: 10

        Row {
            id: strip
            objectName: "cycleStrip"
            anchors.horizontalCenter: parent.horizontalCenter
            height: 76
            spacing: 6
            Repeater {
                model: cycle.cards
                delegate: CycleCard {
                    required property cycleCard modelData
                    y: (strip.height - height) / 2
                    card: modelData
                }
            }
        }

        Rectangle {
            id: preview
            objectName: "cyclePreview"
            width: parent.width
            height: parent.height - strip.height - footer.height - 2 * previewColumn.spacing
            radius: 14
            color: view.card
            Row {
                id: previewRow
                anchors.fill: parent
                anchors.margins: 12
                spacing: 12
                Rectangle {
                    objectName: "cyclePreviewSwatch"
                    visible: cycle.preview.isColor
                    width: 56
                    height: 56
                    radius: 10
                    color: cycle.preview.swatch
                }
                Text {
                    objectName: "cyclePreviewText"
                    width: parent.width - (cycle.preview.isColor ? 56 + previewRow.spacing : 0)
                    text: cycle.previewText
                    color: "white"
                    wrapMode: Text.Wrap
                    maximumLineCount: 5
                    elide: Text.ElideRight
                    font.pixelSize: cycle.preview.isCode ? 13 : 14
                    font.family: cycle.preview.isCode ? "monospace" : positionText.font.family
                }
            }
        }

        Item {
            id: footer
            width: parent.width
            height: 18
            Row {
                anchors.left: parent.left
                anchors.leftMargin: 4
                anchors.verticalCenter: parent.verticalCenter
                spacing: 14
                Text {
                    id: positionText
                    objectName: "cyclePosition"
                    text: cycle.position
                    color: "white"
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                }
                Text {
                    objectName: "cycleSource"
                    visible: cycle.source.length > 0
                    text: cycle.source
                    color: view.muted
                    font.pixelSize: 11
                }
            }
            Row {
                objectName: "cycleHints"
                anchors.right: parent.right
                anchors.rightMargin: 4
                anchors.verticalCenter: parent.verticalCenter
                spacing: 14
                Hint { keys: ["V", "→"]; label: "older" }
                Hint { keys: ["←"]; label: "newer" }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "release to paste"
                    color: "#30d158"
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                }
                Hint { keys: ["Esc"]; label: "cancel" }
            }
        }
    }
}
