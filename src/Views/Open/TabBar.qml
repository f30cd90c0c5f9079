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

    function badgeOf(key) {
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
        // The selection pill.
        highlight: Item {
            z: 0
            Rectangle {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: bar.pillWidth
                height: 26
                radius: 13
                color: Qt.rgba(1, 1, 1, 0.15)
                border.color: Qt.rgba(1, 1, 1, 0.08)
                border.width: 0.5
            }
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
                onClicked: if (!selected) NotchModel.selectKey(item.modelData)
                onMenuRequested: {
                    tabMenu.tabKey = item.modelData
                    tabMenu.widget = bar.names.widgetOf(item.modelData)
                    tabMenu.popup(tabButton, 0, tabButton.height)
                }
            }
        }

        footer: Item {
            width: 30
            height: 38
            Item {
                id: plus
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: 28
                height: 26
                scale: plusTap.pressed ? 0.92 : 1
                Behavior on scale { SpringAnimation { spring: 6; damping: 0.6 } }
                SymbolImage {
                    anchors.centerIn: parent
                    name: "plus"
                    size: 11.5
                    opacity: 0.4
                }
                TapHandler { id: plusTap; onTapped: App.perform(App.NewWidget) }
                PanelToolTip {
                    text: "New widget… (built by your coding agent)"
                    delay: 700
                }
            }
        }
    }

    TabMenu { id: tabMenu }
}
