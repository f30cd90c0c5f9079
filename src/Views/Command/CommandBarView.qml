pragma ComponentBehavior: Bound

import QtQuick
import Halvane

// The command bar in the open notch: a search field and, below it, the store's ranked entries
// under section headers, or a one-line empty state. The field keeps the keyboard: Down and Tab
// move the highlight down, Up moves it up (both wrap), Return runs it, Escape closes the bar.
// Hover selects and a click runs, so pointer and keys share one highlight.
Item {
    id: bar
    width: 656
    height: 240

    // Keeps the highlighted row in view, scrolling the least that shows it.
    function reveal() {
        const i = CommandStore.selected
        if (i < 0 || i >= list.count)
            return
        const item = list.itemAtIndex(i)
        if (!item)
            return
        const top = item.y
        const bottom = item.y + item.height
        let target = list.contentY
        if (top < list.contentY)
            target = top
        else if (bottom > list.contentY + list.height)
            target = bottom - list.height
        if (target === list.contentY)
            return
        scroll.to = target
        scroll.restart()
    }

    // Leaves the caret after what was typed before the bar opened, so the next key appends.
    function caretToEnd() {
        field.deselect()
        field.cursorPosition = field.text.length
    }

    Component.onCompleted: {
        field.forceActiveFocus()
        NotchModel.setOpenedByHotkey(true)
        caretToEnd()
        caretNext.start()
    }

    // Again after this turn, after 0.05 s and after 0.12 s: whatever selected the text meanwhile.
    Timer {
        id: caretNext
        interval: 0
        onTriggered: {
            bar.caretToEnd()
            caretLater.start()
        }
    }

    Timer {
        id: caretLater
        interval: 50
        onTriggered: {
            bar.caretToEnd()
            caretLast.start()
        }
    }
    Timer {
        id: caretLast
        interval: 70
        onTriggered: bar.caretToEnd()
    }

    Connections {
        target: CommandStore
        function onSelectedChanged() { bar.reveal() }
    }

    Column {
        id: barColumn
        anchors.fill: parent
        anchors.leftMargin: 6
        anchors.rightMargin: 6
        spacing: 8

        Rectangle {
            id: search
            width: parent.width
            height: field.implicitHeight + 18
            radius: 12
            color: Qt.rgba(1, 1, 1, 0.09)
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, 0.14)

            SymbolImage {
                id: glass
                anchors.left: parent.left
                anchors.leftMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                name: "magnifyingglass"
                size: 13
                tint: Qt.rgba(1, 1, 1, 0.7)
            }
            TextInput {
                id: field
                objectName: "commandField"
                anchors.left: glass.right
                anchors.leftMargin: 9
                anchors.right: keyCap.left
                anchors.rightMargin: 9
                anchors.verticalCenter: parent.verticalCenter
                text: CommandStore.query
                color: "white"
                selectionColor: Qt.rgba(1, 1, 1, 0.3)
                font.pointSize: 10.875 // 14.5 px
                font.weight: Font.Medium
                clip: true
                activeFocusOnTab: false
                onTextEdited: CommandStore.query = text
                Keys.onPressed: (event) => {
                    switch (event.key) {
                    case Qt.Key_Down:
                    case Qt.Key_Tab:
                        CommandStore.move(1)
                        break
                    case Qt.Key_Up:
                    case Qt.Key_Backtab:
                        CommandStore.move(-1)
                        break
                    case Qt.Key_Return:
                    case Qt.Key_Enter:
                        CommandStore.runSelected()
                        break
                    case Qt.Key_Escape:
                        // The notch's keys may have closed the bar already.
                        if (CommandStore.isOpen)
                            CommandStore.close()
                        break
                    default:
                        return
                    }
                    event.accepted = true
                }
                Text {
                    anchors.fill: parent
                    visible: !field.text.length
                    text: "Search tabs, actions, agents, clipboard\u2026 or type a sum"
                    color: Qt.rgba(1, 1, 1, 0.35)
                    font: field.font
                    elide: Text.ElideRight
                }
            }
            Rectangle {
                id: keyCap
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                width: escText.implicitWidth + 10
                height: escText.implicitHeight + 4
                radius: 4
                color: "transparent"
                border.width: 1
                border.color: Qt.rgba(1, 1, 1, 0.2)
                Text {
                    id: escText
                    anchors.centerIn: parent
                    text: "esc"
                    color: Qt.rgba(1, 1, 1, 0.4)
                    font.pointSize: 7.125 // 9.5 px
                    font.weight: Font.DemiBold
                }
            }
        }

        Item {
            width: parent.width
            height: parent.height - search.height - barColumn.spacing

            Text {
                objectName: "emptyState"
                anchors.fill: parent
                visible: list.count === 0
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                textFormat: Text.PlainText
                elide: Text.ElideRight
                text: CommandStore.query.length ? "Nothing matches \u201c" + CommandStore.query + "\u201d"
                                                : "Start typing\u2026"
                color: Qt.rgba(1, 1, 1, 0.55)
                font.pixelSize: 12
            }

            ListView {
                id: list
                objectName: "commandList"
                anchors.fill: parent
                clip: true
                // Each key replaces the rows: a row made ahead of the viewport in the background
                // would be cancelled by a place that no longer exists, so none is made ahead.
                cacheBuffer: 0
                spacing: 1
                boundsBehavior: Flickable.StopAtBounds
                model: CommandStore.rows
                NumberAnimation {
                    id: scroll
                    target: list
                    property: "contentY"
                    duration: 120
                    easing.type: Easing.OutQuad
                }
                delegate: Column {
                    id: entry
                    required property int index
                    required property string title
                    required property string subtitle
                    required property string symbol
                    required property color tint
                    required property string hint
                    required property string header
                    required property bool isAnswer
                    width: list.width

                    // The header's room is sized outside the text: a height bound to the text's
                    // own implicit height feeds back into its layout.
                    Item {
                        width: parent.width
                        visible: entry.header.length > 0
                        height: visible ? sectionLabel.implicitHeight + sectionLabel.topPadding + sectionLabel.bottomPadding : 0
                        Text {
                            id: sectionLabel
                            objectName: "sectionHeader"
                            width: parent.width
                            leftPadding: 10
                            topPadding: entry.index === 0 ? 0 : 5
                            bottomPadding: 1
                            text: entry.header.toUpperCase()
                            textFormat: Text.PlainText
                            color: Qt.rgba(1, 1, 1, 0.35)
                            font.pointSize: 7.125 // 9.5 px
                            font.weight: Font.DemiBold
                            font.letterSpacing: 0.5
                        }
                    }
                    CommandRow {
                        objectName: "commandRow"
                        width: parent.width
                        title: entry.title
                        subtitle: entry.subtitle
                        symbol: entry.symbol
                        tint: entry.tint
                        hint: entry.hint
                        isAnswer: entry.isAnswer
                        selected: entry.index === CommandStore.selected
                        onPointed: CommandStore.selected = entry.index
                        onActivated: CommandStore.runAt(entry.index)
                    }
                }
            }
        }
    }
}
