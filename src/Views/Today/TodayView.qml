pragma ComponentBehavior: Bound
import QtQuick
import Halvane

// The Today tab: the meetings left today and tomorrow morning, each with its times, its calendar
// colour, a highlight while it runs and a Join button when it has a meeting link. The rows are
// worked out again on each appearance and each store publish, since "now" moves on.
Item {
    id: view

    TodayModel {
        id: today
        store: CalendarStore
    }
    onVisibleChanged: if (visible) today.refresh()

    Column {
        objectName: "calendarAccess"
        anchors.centerIn: parent
        visible: !CalendarStore.authorized
        spacing: 10
        EmptyState {
            width: view.width
            height: 150
            symbol: "calendar"
            title: "See what's next"
            detail: today.accessDetail
        }
        PillButton {
            anchors.horizontalCenter: parent.horizontalCenter
            visible: !CalendarStore.denied
            title: "Allow Calendar Access"
            tint: "#0A84FF"
            onClicked: CalendarStore.requestAccess()
        }
    }

    EmptyState {
        objectName: "todayEmpty"
        anchors.fill: parent
        visible: CalendarStore.authorized && today.rows.length === 0
        symbol: "calendar"
        title: "Nothing else today"
        detail: "Enjoy the quiet."
    }

    Flickable {
        anchors.fill: parent
        visible: CalendarStore.authorized && today.rows.length > 0
        contentHeight: list.height
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: list
            x: 4
            width: parent.width - 8
            spacing: 6
            Repeater {
                model: today.rows
                delegate: EventRow {
                    required property todayRow modelData
                    width: list.width
                    row: modelData
                    onJoin: today.join(modelData.joinURL)
                }
            }
        }
    }
}
