pragma ComponentBehavior: Bound


import QtQuick
import QtQuick.Controls
import Halvane

// The Later tab: a field that saves what is typed on Return and searches while typing, the kind
// and tag chips, and the list (or why it is empty). Every change goes through the Later store;
// the draft, filters, expanded note and status start afresh with each showing of the tab.
Item {
    id: view
    readonly property color muted: Qt.rgba(1, 1, 1, 0.55)
    readonly property bool focused: field.focused

    readonly property LaterTabModel later: LaterTabModel {
        store: LaterStore
    }

    // The hot key's request for the field, honoured on appearing and whenever it is made.
    function honourFocusRequest() {
        if (!NotchModel.focusLaterInput)
            return
        field.takeFocus()
        NotchModel.focusLaterInput = false
    }
    Component.onCompleted: honourFocusRequest()
    Connections {
        target: NotchModel
        function onFocusLaterInputChanged() { view.honourFocusRequest() }
    }
    // Typing isn't cut off by the pointer leaving the notch.
    onFocusedChanged: NotchModel.setOpenedByHotkey(focused)

    Column {
        id: layout
        anchors.fill: parent
        spacing: 6

        NotchField {
            id: field
            objectName: "laterField"
            width: parent.width
            icon: view.later.draft.length === 0 ? "plus.circle.fill" : "magnifyingglass"
            placeholder: "Save a note, idea or link… (#tags) · or type to search"
            tint: "#ff9f0a"
            text: view.later.draft
            onTextChanged: view.later.draft = text
            onSubmitted: view.later.save()
            trailing: Row {
                spacing: 6
                Row {
                    objectName: "laterStatus"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: view.later.status.length > 0
                    spacing: 3
                    scale: visible ? 1 : 0.8
                    Behavior on scale { SpringAnimation { spring: 5; damping: 0.6 } }
                    SymbolImage { anchors.verticalCenter: parent.verticalCenter; name: "checkmark.circle.fill"; size: 11; tint: "#30d158" }
                    Text {
                        objectName: "laterStatusText"
                        text: view.later.status
                        color: "#30d158"
                        font.pixelSize: 11
                        font.weight: Font.Medium
                    }
                }
                Rectangle {
                    objectName: "laterSaveHint"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: view.later.status.length === 0 && view.later.draft.length > 0
                    width: hint.implicitWidth + 12
                    height: hint.implicitHeight + 4
                    radius: 5
                    color: Qt.rgba(1, 1, 1, 0.08)
                    Text {
                        id: hint
                        anchors.centerIn: parent
                        text: "↵ save"
                        color: Qt.rgba(1, 1, 1, 0.6)
                        font.pixelSize: 11
                        font.weight: Font.DemiBold
                    }
                }
                // Only where a browser's tabs can be read at all.
                Rectangle {
                    objectName: "laterBrowserMenu"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: view.later.canCapture
                    width: browserLabel.implicitWidth + 16
                    height: browserLabel.implicitHeight + 6
                    radius: height / 2
                    color: Qt.rgba(1, 1, 1, 0.08)
                    Row {
                        id: browserLabel
                        anchors.centerIn: parent
                        spacing: 4
                        SymbolImage { anchors.verticalCenter: parent.verticalCenter; name: "safari"; size: 11 }
                        Text { text: "From browser"; color: "white"; font.pixelSize: 11; font.weight: Font.DemiBold }
                    }
                    TapHandler { onTapped: browserMenu.popup() }
                    NotchMenu {
                        id: browserMenu
                        NotchMenuItem {
                            objectName: "laterMoveTab"
                            text: "Move current tab here"
                            // The key is named only while the app holds it.
                            shortcut: view.later.keyHeld ? "Ctrl+Alt+L" : ""
                            onTriggered: view.later.capture(false)
                        }
                        NotchMenuItem { text: "Move all tabs in the front window"; onTriggered: view.later.capture(true) }
                        MenuSeparator {}
                        NotchMenuItem {
                            text: (view.later.closeTabs ? "✓ " : "") + "Close tabs after saving"
                            onTriggered: view.later.closeTabs = !view.later.closeTabs
                        }
                    }
                }
            }
        }

        Item {
            id: filters
            width: parent.width
            height: 24
            Flickable {
                anchors.left: parent.left
                anchors.right: linksPill.visible ? linksPill.left : parent.right
                anchors.rightMargin: linksPill.visible ? 4 : 0
                height: parent.height
                contentWidth: chips.width + 4
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                flickableDirection: Flickable.HorizontalFlick
                ChipHighlight {
                    id: chipHighlight
                    row: chips
                }
                Row {
                    id: chips
                    x: 2
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 4
                    Repeater {
                        model: view.later.chips
                        delegate: FilterChip {
                            required property laterChip modelData
                            required property int index
                            objectName: "laterChip"
                            highlight: chipHighlight
                            title: modelData.title
                            on: modelData.on
                            hasColor: modelData.hasColor
                            color: modelData.color
                            onClicked: view.later.tapChip(index)
                        }
                    }
                }
            }
            PillButton {
                id: linksPill
                objectName: "laterOpenLinks"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                visible: view.later.shownLinks >= 2
                title: "Open " + view.later.shownLinks + " links"
                tint: Qt.rgba(1, 1, 1, 0.08)
                fg: "white"
                onClicked: view.later.openLinks()
            }
        }

        Item {
            width: parent.width
            height: parent.height - field.height - filters.height - 2 * layout.spacing

            EmptyState {
                objectName: "laterEmpty"
                anchors.fill: parent
                visible: view.later.storeEmpty
                symbol: "bookmark"
                title: "Park things for later"
                detail: (view.later.canCapture && view.later.keyHeld ? "Ctrl+Alt+L moves the current browser tab here. " : "")
                        + "Drag links or text onto the notch, or type a note, idea or link above. Add #tags to group them."
            }

            Text {
                objectName: "laterNoMatch"
                anchors.fill: parent
                visible: !view.later.storeEmpty && view.later.shownCount === 0
                text: view.later.noMatch
                color: view.muted
                font.pixelSize: 12
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                wrapMode: Text.Wrap
            }

            ListView {
                id: list
                objectName: "laterList"
                anchors.fill: parent
                visible: !view.later.storeEmpty && view.later.shownCount > 0
                clip: true
                spacing: 2
                leftMargin: 2
                rightMargin: 2
                boundsBehavior: Flickable.StopAtBounds
                model: view.later
                delegate: LaterRow {
                    id: laterRow
                    width: list.width - 4
                    expanded: view.later.expanded === laterRow.itemId
                    onTap: view.later.tapRow(laterRow.itemId)
                    onTogglePin: view.later.togglePin(laterRow.itemId)
                    onCopy: view.later.copy(laterRow.itemId)
                    onRemove: view.later.remove(laterRow.itemId)
                }
                add: Transition {
                    NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 240 }
                }
                remove: Transition {
                    NumberAnimation { property: "opacity"; to: 0; duration: 200 }
                    NumberAnimation { property: "x"; to: -24; duration: 220; easing.type: Easing.InCubic }
                }
                displaced: Transition {
                    NumberAnimation { property: "y"; duration: 320; easing.type: Easing.OutCubic }
                }
                move: Transition {
                    NumberAnimation { property: "y"; duration: 320; easing.type: Easing.OutCubic }
                }
            }
        }
    }
}
