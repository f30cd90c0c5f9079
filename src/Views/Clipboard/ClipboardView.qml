pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Halvane

// The Clipboard tab: chips that filter the history by kind, the badge that explains the cycle
// keys, Clear, and one row per entry. A click copies an entry back; the filter and the "Copied"
// mark belong to this showing of the tab.
Item {
    id: view
    readonly property color muted: Qt.rgba(1, 1, 1, 0.55)

    readonly property ClipHistoryModel history: ClipHistoryModel {
        store: ClipboardStore
    }

    EmptyState {
        objectName: "clipboardEmpty"
        anchors.fill: parent
        visible: view.history.total === 0
        symbol: "doc.on.clipboard"
        title: "Clipboard history is empty"
        detail: "Copy something. Passwords from password managers are skipped."
    }

    Column {
        id: listColumn
        anchors.fill: parent
        visible: view.history.total > 0
        spacing: 6

        Item {
            id: header
            width: parent.width
            height: 24

            ChipHighlight {
                id: chipHighlight
                row: clipChips
            }
            Row {
                id: clipChips
                anchors.left: parent.left
                anchors.leftMargin: 4
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                Repeater {
                    model: view.history.chips
                    delegate: FilterChip {
                        required property clipChip modelData
                        objectName: "clipChip"
                        highlight: chipHighlight
                        title: modelData.title
                        count: modelData.count
                        on: modelData.on
                        onClicked: view.history.tap(modelData.filter)
                    }
                }
            }

            Row {
                anchors.right: parent.right
                anchors.rightMargin: 4
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4

                Item {
                    objectName: "cycleBadge"
                    anchors.verticalCenter: parent.verticalCenter
                    width: badge.implicitWidth
                    height: badge.implicitHeight
                    Row {
                        id: badge
                        spacing: 3
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: "Cycle"
                            color: view.muted
                            font.pixelSize: 11
                        }
                        Text {
                            objectName: "cycleUnbound"
                            anchors.verticalCenter: parent.verticalCenter
                            visible: view.history.cycleKeys.length === 0
                            text: "Not bound"
                            color: view.muted
                            font.pixelSize: 11
                        }
                        Repeater {
                            model: view.history.cycleKeys
                            delegate: Rectangle {
                                id: keyCap
                                required property string modelData
                                y: (badge.height - height) / 2
                                width: Math.max(16, cap.implicitWidth + 8)
                                height: 16
                                radius: 4
                                color: Qt.rgba(1, 1, 1, 0.08)
                                Text {
                                    id: cap
                                    objectName: "cycleKeyCap"
                                    anchors.centerIn: parent
                                    text: keyCap.modelData
                                    color: Qt.rgba(1, 1, 1, 0.7)
                                    font.pixelSize: 10
                                    font.weight: Font.DemiBold
                                }
                            }
                        }
                    }
                    PanelToolTip {
                        objectName: "cycleBadgeTip"
                        text: view.history.cycleTip
                    }
                }

                PillButton {
                    objectName: "clipboardClear"
                    anchors.verticalCenter: parent.verticalCenter
                    title: "Clear"
                    tint: Qt.rgba(1, 1, 1, 0.08)
                    fg: "white"
                    onClicked: view.history.clear()
                }
            }
        }

        ListView {
            id: list
            objectName: "clipList"
            width: parent.width
            height: parent.height - header.height - listColumn.spacing
            clip: true
            spacing: 2
            leftMargin: 2
            rightMargin: 2
            boundsBehavior: Flickable.StopAtBounds
            model: view.history
            delegate: ClipRow {
                id: clipRow
                width: list.width - 4
                copied: view.history.copied === clipRow.itemId
                onCopy: view.history.copy(clipRow.itemId)
                onRemove: view.history.remove(clipRow.itemId)
                onOpenLink: view.history.openLink(clipRow.itemId)
            }
            add: Transition {
                NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 220 }
                NumberAnimation { property: "x"; from: -24; duration: 260; easing.type: Easing.OutCubic }
            }
            remove: Transition {
                NumberAnimation { property: "opacity"; to: 0; duration: 200 }
                NumberAnimation { property: "x"; to: -24; duration: 220; easing.type: Easing.InCubic }
            }
            displaced: Transition {
                NumberAnimation { property: "y"; duration: 300; easing.type: Easing.OutCubic }
            }
            move: Transition {
                NumberAnimation { property: "y"; duration: 300; easing.type: Easing.OutCubic }
            }
        }
    }
}
