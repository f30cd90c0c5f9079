import QtQuick
import Halvane

// One open reminder: the check circle in its list's colour, the title with a mark for high
// priority, the details line (due text, list, notes) and, under the pointer, the open button.
// Checking shows the checked look at once and completes 0.45 s later; a completion that fails
// un-checks the row, since the reminder is still open.
Item {
    id: reminderRow
    property RemindersViewModel reminders
    property string itemID
    property string title
    property string dueText
    property bool hasTime
    property string listTitle
    property color listColor: "white"
    property bool highPriority
    property string notes
    property bool link
    property bool showList
    property bool overdue
    property bool checking: false
    readonly property bool hover: hoverHandler.hovered
    readonly property color muted: Qt.rgba(1, 1, 1, 0.55)
    readonly property color red: "#FF453A"

    objectName: "reminderRow"
    implicitHeight: Math.max(texts.implicitHeight, 24) + 12

    ListRowBackground {
        anchors.fill: parent
        hover: reminderRow.hover
        highlight: reminderRow.overdue && !reminderRow.hover ? Qt.rgba(1, 0.27, 0.23, 0.5) : "transparent"
        // The pointer's coming and going eases out.
        Behavior on color { ColorAnimation { duration: 140; easing.type: Easing.OutQuad } }
        Behavior on border.color { ColorAnimation { duration: 140; easing.type: Easing.OutQuad } }
    }
    HoverHandler { id: hoverHandler }

    Timer {
        id: completeLater
        interval: 450
        onTriggered: {
            if (!reminderRow.reminders.complete(reminderRow.itemID))
                reminderRow.checking = false
        }
    }

    Row {
        id: rowLine
        anchors.fill: parent
        anchors.leftMargin: 9
        anchors.rightMargin: 9
        anchors.topMargin: 6
        anchors.bottomMargin: 6
        spacing: 10

        Item {
            id: check
            objectName: "checkCircle"
            anchors.verticalCenter: parent.verticalCenter
            width: 17
            height: 17
            Rectangle {
                anchors.fill: parent
                radius: width / 2
                color: reminderRow.hover && !reminderRow.checking
                       ? Qt.rgba(reminderRow.listColor.r, reminderRow.listColor.g, reminderRow.listColor.b, 0.18) : "transparent"
                border.width: 1.5
                border.color: reminderRow.listColor
            }
            Rectangle {
                anchors.fill: parent
                anchors.margins: 3
                radius: width / 2
                color: reminderRow.listColor
                scale: reminderRow.checking ? 1 : 0.01
                opacity: reminderRow.checking ? 1 : 0
                Behavior on scale { SpringAnimation { spring: 5; damping: 0.5; epsilon: 0.01 } }
                Behavior on opacity { NumberAnimation { duration: 150 } }
            }
            // The checkmark grows in from nothing with a fade.
            SymbolImage {
                objectName: "checkMark"
                anchors.centerIn: parent
                name: "checkmark"
                size: 8
                tint: "white"
                visible: opacity > 0
                scale: reminderRow.checking ? 1 : 0
                opacity: reminderRow.checking ? 1 : 0
                Behavior on scale { SpringAnimation { spring: 5; damping: 0.5; epsilon: 0.01 } }
                Behavior on opacity { NumberAnimation { duration: 150 } }
            }
            PanelToolTip {
                text: "Mark as completed"
                delay: 600
            }
            TapHandler {
                onTapped: {
                    if (reminderRow.checking)
                        return
                    reminderRow.checking = true
                    completeLater.start()
                }
            }
        }

        Column {
            id: texts
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - check.width - rowLine.spacing - (openButton.visible ? openButton.width + rowLine.spacing : 0)
            spacing: 2

            Row {
                spacing: 5
                width: parent.width
                SymbolImage {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: reminderRow.highPriority
                    name: "exclamationmark.2"
                    size: 10
                    tint: "#FF9F0A"
                }
                Text {
                    objectName: "reminderTitle"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, parent.width - 15)
                    text: reminderRow.title
                    textFormat: Text.PlainText
                    color: reminderRow.checking ? reminderRow.muted : "white"
                    font.pixelSize: 13
                    font.weight: Font.Medium
                    font.strikeout: reminderRow.checking
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
            Row {
                id: details
                spacing: 5
                width: parent.width
                clip: true
                TightLabel {
                    id: dueLabel
                    objectName: "dueLabel"
                    visible: reminderRow.dueText.length > 0
                    icon: reminderRow.hasTime ? "clock" : "calendar"
                    text: reminderRow.dueText
                    color: reminderRow.overdue ? reminderRow.red : reminderRow.muted
                }
                Row {
                    id: listLabel
                    visible: reminderRow.showList
                    spacing: 3
                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 5
                        height: 5
                        radius: 2.5
                        color: reminderRow.listColor
                    }
                    Text {
                        text: reminderRow.listTitle
                        textFormat: Text.PlainText
                        color: reminderRow.muted
                        font.pixelSize: 11
                    }
                }
                Text {
                    objectName: "reminderNotes"
                    visible: reminderRow.notes.length > 0
                    // What the due text and the list leave of the line; longer notes end in "…".
                    width: Math.max(0, Math.min(implicitWidth, details.width
                                                - (dueLabel.visible ? dueLabel.width + details.spacing : 0)
                                                - (listLabel.visible ? listLabel.width + details.spacing : 0)))
                    text: reminderRow.notes
                    textFormat: Text.PlainText
                    color: reminderRow.muted
                    font.pixelSize: 11
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
        }
    }

    RowIconButton {
        id: openButton
        objectName: "openButton"
        // Fades in while moving in from the trailing edge, and leaves the same way.
        readonly property bool shown: reminderRow.hover && !reminderRow.checking
        anchors.right: parent.right
        anchors.rightMargin: shown ? 9 : -3
        anchors.verticalCenter: parent.verticalCenter
        visible: shown || opacity > 0
        opacity: shown ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }
        Behavior on anchors.rightMargin { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }
        symbol: reminderRow.link ? "link" : "arrow.up.forward.app"
        help: reminderRow.link ? "Open link" : "Open reminder file"
        onClicked: reminderRow.reminders.open(reminderRow.itemID)
    }
}
