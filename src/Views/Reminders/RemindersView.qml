pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Halvane

// The Reminders tab: a field that adds a reminder from one typed sentence, chips that narrow the
// list to one reminder list, a short undo after a check, and the open reminders grouped by when
// they are due. What is shown comes from the tab's own view-model, so the draft, the chosen list
// and the status go when the tab is left.
Item {
    id: view
    readonly property color blue: "#0A84FF"
    readonly property color green: "#30D158"
    readonly property color orange: "#FF9F0A"
    readonly property color red: "#FF453A"
    readonly property color muted: Qt.rgba(1, 1, 1, 0.55)

    RemindersViewModel {
        id: vm
        store: RemindersStore
    }
    onVisibleChanged: if (visible) vm.refresh()

    function add() {
        if (vm.add(field.text))
            field.text = ""
    }

    Column {
        objectName: "remindersAccess"
        anchors.centerIn: parent
        visible: !RemindersStore.authorized
        spacing: 10
        EmptyState {
            width: view.width
            height: 150
            symbol: "checklist"
            title: "Your reminders, in the notch"
            detail: vm.accessDetail
        }
        PillButton {
            anchors.horizontalCenter: parent.horizontalCenter
            visible: !RemindersStore.denied
            title: "Allow Reminders Access"
            tint: view.blue
            onClicked: RemindersStore.requestAccess()
        }
    }

    ColumnLayout {
        anchors.fill: parent
        visible: RemindersStore.authorized
        spacing: 6

        NotchField {
            id: field
            objectName: "addField"
            Layout.fillWidth: true
            icon: "plus.circle.fill"
            placeholder: "Add a reminder… “Call bank tomorrow 5pm”"
            tint: view.blue
            onSubmitted: view.add()
            // Typing here keeps the notch open when the pointer wanders off.
            onFocusedChanged: NotchModel.openedByHotkey = focused
            readonly property string chip: vm.dateChip(text)
            trailing: [
                Row {
                    id: statusLabel
                    objectName: "statusLabel"
                    readonly property bool shown: vm.hasStatus
                    // Appears and goes by scaling from 0.8 with a fade.
                    visible: shown || opacity > 0
                    opacity: shown ? 1 : 0
                    scale: shown ? 1 : 0.8
                    Behavior on opacity { enabled: view.visible; NumberAnimation { duration: 250; easing.type: Easing.OutCubic } }
                    Behavior on scale { enabled: view.visible; NumberAnimation { duration: 300; easing.type: Easing.OutBack; easing.overshoot: 1.2 } }
                    // A new status text springs to its width.
                    width: implicitWidth
                    Behavior on width { enabled: view.visible && statusLabel.shown; NumberAnimation { duration: 300; easing.type: Easing.OutBack; easing.overshoot: 0.8 } }
                    spacing: 4
                    SymbolImage {
                        anchors.verticalCenter: parent.verticalCenter
                        name: vm.statusOk ? "checkmark.circle.fill" : "exclamationmark.triangle.fill"
                        size: 11
                        tint: vm.statusOk ? view.green : view.orange
                    }
                    Text {
                        objectName: "statusText"
                        anchors.verticalCenter: parent.verticalCenter
                        text: vm.statusText
                        textFormat: Text.PlainText
                        color: vm.statusOk ? view.green : view.orange
                        font.pixelSize: 11
                        font.weight: Font.Medium
                    }
                },
                Rectangle {
                    id: dateChip
                    objectName: "dateChip"
                    readonly property bool shown: !vm.hasStatus && field.chip.length > 0
                    visible: shown || opacity > 0
                    opacity: shown ? 1 : 0
                    scale: shown ? 1 : 0.8
                    Behavior on opacity { enabled: view.visible; NumberAnimation { duration: 250; easing.type: Easing.OutCubic } }
                    Behavior on scale { enabled: view.visible; NumberAnimation { duration: 300; easing.type: Easing.OutBack; easing.overshoot: 1.2 } }
                    // A new date springs to its width.
                    width: chipRow.implicitWidth + 14
                    Behavior on width { enabled: view.visible && dateChip.shown; NumberAnimation { duration: 300; easing.type: Easing.OutBack; easing.overshoot: 0.8 } }
                    height: chipRow.implicitHeight + 4
                    radius: height / 2
                    color: Qt.rgba(view.blue.r, view.blue.g, view.blue.b, 0.15)
                    Row {
                        id: chipRow
                        anchors.centerIn: parent
                        spacing: 4
                        SymbolImage {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "calendar"
                            size: 10
                            tint: view.blue
                        }
                        Text {
                            objectName: "dateChipText"
                            anchors.verticalCenter: parent.verticalCenter
                            text: field.chip
                            color: view.blue
                            font.pixelSize: 11
                            font.weight: Font.DemiBold
                        }
                    }
                }
            ]
        }

        Flickable {
            objectName: "listChips"
            Layout.fillWidth: true
            Layout.preferredHeight: 24
            visible: vm.showChips
            contentWidth: chips.implicitWidth
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            ChipHighlight {
                id: listHighlight
                row: chips
            }
            Row {
                id: chips
                x: 2
                spacing: 4
                FilterChip {
                    objectName: "allChip"
                    highlight: listHighlight
                    title: "All"
                    count: vm.allCount
                    on: vm.listID === ""
                    onClicked: vm.listID = ""
                }
                Repeater {
                    model: vm.chips
                    delegate: FilterChip {
                        required property reminderChip modelData
                        objectName: "listChip"
                        highlight: listHighlight
                        title: modelData.title
                        color: modelData.color
                        hasColor: true
                        count: modelData.count
                        on: modelData.on
                        onClicked: vm.toggleList(modelData.id)
                    }
                }
            }
        }

        Item {
            id: undoBanner
            objectName: "undoBanner"
            // Slides in from the top with a fade, and out the same way after Undo; when the
            // window simply ends it goes at once. Whether to move is settled before the banner
            // opens or closes, so no binding order can make it jump in or linger.
            property bool undoing: false
            property bool open: false
            property bool moving: false
            readonly property real fullHeight: banner.implicitHeight + 10
            Layout.fillWidth: true
            Layout.preferredHeight: open ? fullHeight : 0
            visible: open || Layout.preferredHeight > 0.5
            opacity: open ? 1 : 0
            clip: true
            Behavior on Layout.preferredHeight {
                enabled: undoBanner.moving
                NumberAnimation { duration: 350; easing.type: Easing.OutCubic }
            }
            Behavior on opacity {
                enabled: undoBanner.moving
                NumberAnimation { duration: 300; easing.type: Easing.OutCubic }
            }
            Component.onCompleted: open = vm.hasCompleted
            Connections {
                target: vm
                function onHasCompletedChanged() {
                    undoBanner.moving = view.visible && (vm.hasCompleted || undoBanner.undoing)
                    undoBanner.open = vm.hasCompleted
                    undoBanner.undoing = false
                }
                function onCompletedIDChanged() {
                    if (vm.completedID === undoSymbol.bouncedFor)
                        return
                    undoSymbol.bouncedFor = vm.completedID
                    if (vm.completedID !== "" && view.visible)
                        bounce.restart()
                }
            }
            ListRowBackground {
                width: parent.width
                height: undoBanner.fullHeight
                y: undoBanner.height - undoBanner.fullHeight
                highlight: view.green
            }
            RowLayout {
                id: banner
                width: parent.width - 20
                x: 10
                height: undoBanner.fullHeight
                y: undoBanner.height - undoBanner.fullHeight
                spacing: 8
                SymbolImage {
                    id: undoSymbol
                    objectName: "undoSymbol"
                    name: "checkmark.circle.fill"
                    size: 12
                    tint: view.green
                    // Bounces each time another reminder is completed.
                    property string bouncedFor: ""
                    SequentialAnimation {
                        id: bounce
                        NumberAnimation { target: undoSymbol; property: "scale"; to: 1.35; duration: 120; easing.type: Easing.OutQuad }
                        NumberAnimation { target: undoSymbol; property: "scale"; to: 1; duration: 320; easing.type: Easing.OutBack; easing.overshoot: 2.5 }
                    }
                }
                Text {
                    objectName: "undoText"
                    Layout.fillWidth: true
                    text: "Completed “" + vm.completedTitle + "”"
                    textFormat: Text.PlainText
                    color: "white"
                    font.pixelSize: 12
                    font.weight: Font.Medium
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                PillButton {
                    objectName: "undoButton"
                    title: "Undo"
                    tint: Qt.rgba(1, 1, 1, 0.12)
                    fg: "white"
                    onClicked: {
                        undoBanner.undoing = true
                        vm.undo()
                    }
                }
            }
        }

        ListView {
            id: list
            objectName: "reminderList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: vm.shownCount > 0
            model: vm
            spacing: 2
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            // A row that comes moves in from the top while fading in; one that goes shrinks to
            // 0.95 from its leading edge while fading out; the others move to their new places.
            add: Transition {
                id: rowIn
                enabled: view.visible
                NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 300; easing.type: Easing.OutCubic }
                NumberAnimation {
                    property: "y"
                    from: rowIn.ViewTransition.destination.y - 12
                    duration: 350
                    easing.type: Easing.OutCubic
                }
            }
            remove: Transition {
                enabled: view.visible
                NumberAnimation { property: "opacity"; to: 0; duration: 250; easing.type: Easing.OutCubic }
                NumberAnimation { property: "scale"; to: 0.95; duration: 250; easing.type: Easing.OutCubic }
            }
            displaced: Transition {
                enabled: view.visible
                NumberAnimation { properties: "x,y"; duration: 350; easing.type: Easing.OutCubic }
            }
            delegate: Item {
                id: cell
                transformOrigin: Item.Left
                required property int kind
                required property int section
                required property string heading
                required property int count
                required property string itemID
                required property string title
                required property string dueText
                required property bool hasTime
                required property string listTitle
                required property color listColor
                required property bool highPriority
                required property string notes
                required property bool link
                required property bool showList
                readonly property bool header: kind === RemindersViewModel.Header
                readonly property bool overdue: section === RemindersViewModel.Overdue
                width: list.width - 4
                x: 2
                height: header ? sectionHeader.implicitHeight + 7 : row.implicitHeight

                Row {
                    id: sectionHeader
                    objectName: "sectionHeader"
                    visible: cell.header
                    x: 8
                    y: 6
                    spacing: 5
                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        visible: cell.overdue
                        width: 5
                        height: 5
                        radius: 2.5
                        color: view.red
                    }
                    Text {
                        objectName: "sectionHeading"
                        anchors.verticalCenter: parent.verticalCenter
                        text: cell.heading
                        color: cell.overdue ? view.red : view.muted
                        font.pixelSize: 10
                        font.weight: Font.DemiBold
                        font.letterSpacing: 0.6
                    }
                    Text {
                        objectName: "sectionCount"
                        anchors.verticalCenter: parent.verticalCenter
                        text: cell.count
                        color: Qt.rgba(1, 1, 1, 0.3)
                        font.pixelSize: 10
                        font.weight: Font.DemiBold
                    }
                }
                ReminderRow {
                    id: row
                    visible: !cell.header
                    width: parent.width
                    reminders: vm
                    itemID: cell.itemID
                    title: cell.title
                    dueText: cell.dueText
                    hasTime: cell.hasTime
                    listTitle: cell.listTitle
                    listColor: cell.listColor
                    highPriority: cell.highPriority
                    notes: cell.notes
                    link: cell.link
                    showList: cell.showList
                    overdue: cell.overdue
                }
            }
        }

        EmptyState {
            objectName: "remindersEmpty"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: vm.shownCount === 0
            symbol: "checkmark.circle"
            title: "All done"
            detail: vm.emptyDetail
        }
    }
}
