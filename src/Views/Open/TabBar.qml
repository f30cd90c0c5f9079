pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Halvane

// The row of tab buttons under the header: exactly the visible tabs, in their order, with a thin
// separator before every run of custom widget tabs, a pill that slides to the selected tab, and
// a plus button that starts a new widget. It scrolls sideways and keeps the selection in view.
Item {
    id: bar
    property var tabs: [] // keys of the visible tabs
    property TabNames names // each key's title, symbol and widget
    property real pillWidth: 0
    implicitHeight: 28

    function badgeOf(key: string): int {
        if (key === "agents")
            return AgentStore.needingUser.length
        if (key === "reminders")
            return RemindersStore.overdueCount
        return 0
    }

    ListView {
        id: list
        anchors.fill: parent
        anchors.topMargin: -5
        anchors.bottomMargin: -5
        orientation: ListView.Horizontal
        leftMargin: 6
        rightMargin: 6
        spacing: 2
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: bar.tabs
        currentIndex: bar.tabs.indexOf(NotchModel.tabKey)
        highlightFollowsCurrentItem: true
        highlightMoveDuration: 300
        highlightResizeDuration: 300
        highlightRangeMode: ListView.ApplyRange
        preferredHighlightBegin: width / 2 - 50
        preferredHighlightEnd: width / 2 + 50
        // The selection pill. The list makes it, and the plus button, in a context of its own,
        // where a bound component can't be made: both come from files of their own, parented to the
        // list so that the collector leaves them alone.
        highlight: Qt.createComponent("TabPill.qml", Component.PreferSynchronous, list)
        Binding {
            target: list.highlightItem as TabPill
            property: "pillWidth"
            value: bar.pillWidth
            when: list.highlightItem !== null
        }

        delegate: Row {
            id: item
            required property string modelData
            required property int index
            readonly property bool separated: modelData.startsWith("custom:")
                && (index === 0 || !bar.tabs[index - 1].startsWith("custom:"))
            // The selected tab's button width sizes the pill behind it.
            Binding {
                target: bar
                property: "pillWidth"
                value: tabButton.width
                when: item.ListView.isCurrentItem
                restoreMode: Binding.RestoreNone
            }
            height: 38
            z: 1
            Item {
                objectName: "tabSeparator"
                visible: item.separated
                width: visible ? 11 : 0
                height: 38
                Rectangle {
                    anchors.centerIn: parent
                    width: 1
                    height: 14
                    radius: 0.5
                    color: Qt.rgba(1, 1, 1, 0.14)
                }
            }
            TabButton {
                id: tabButton
                objectName: "tabButton"
                anchors.verticalCenter: parent.verticalCenter
                tabKey: item.modelData
                selected: NotchModel.tabKey === item.modelData
                badge: bar.badgeOf(item.modelData)
                title: bar.names.titleOf(item.modelData)
                symbol: bar.names.symbolOf(item.modelData)
                index: item.index
                // The selected tab's title takes at most a third of the bar.
                titleRoom: Math.max(48, list.width / 3 - 40)
                onClicked: if (!selected) NotchModel.selectKey(item.modelData)
                onMenuRequested: {
                    tabMenu.tabKey = item.modelData
                    tabMenu.widget = bar.names.widgetOf(item.modelData)
                    tabMenu.popup(tabButton, 0, tabButton.height)
                }
            }
        }

        footer: Qt.createComponent("TabPlus.qml", Component.PreferSynchronous, list)
    }

    TabMenu { id: tabMenu }
}
