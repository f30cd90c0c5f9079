import QtQuick
import QtQuick.Controls
import Halvane

// The context menu of a tab: hide it, manage the tabs, and for a custom widget whose folder
// still exists, what can be done with the widget.
NotchMenu {
    id: menu
    property string tabKey
    property CustomWidget widget: null // the CustomWidget, when the tab is one and it still exists

    NotchMenuItem {
        text: "Edit with Agent…"
        visible: menu.widget !== null
        height: visible ? implicitHeight : 0
        onTriggered: App.perform(App.EditWithAgent, menu.tabKey)
    }
    NotchMenuItem {
        text: "Open in Editor"
        visible: menu.widget !== null
        height: visible ? implicitHeight : 0
        onTriggered: App.perform(App.OpenInEditor, menu.tabKey)
    }
    NotchMenuItem {
        text: "Show in Files"
        visible: menu.widget !== null
        height: visible ? implicitHeight : 0
        onTriggered: App.perform(App.ShowInFiles, menu.tabKey)
    }
    NotchMenuItem {
        text: "Run Now"
        visible: menu.widget !== null
        height: visible ? implicitHeight : 0
        onTriggered: App.perform(App.RunNow, menu.tabKey)
    }
    NotchMenuItem {
        text: "Dismiss Alert"
        visible: menu.widget !== null && !menu.widget.liveDismissed && menu.widget.hasLive
        height: visible ? implicitHeight : 0
        onTriggered: App.perform(App.DismissAlert, menu.tabKey)
    }
    MenuSeparator {
        visible: menu.widget !== null
        height: visible ? implicitHeight : 0
        contentItem: Rectangle { implicitHeight: 1; color: Qt.rgba(1, 1, 1, 0.12) }
    }
    NotchMenuItem { text: "Hide Tab"; onTriggered: App.perform(App.HideTab, menu.tabKey) }
    NotchMenuItem {
        text: "Remove Widget…"
        visible: menu.widget !== null
        height: visible ? implicitHeight : 0
        onTriggered: App.perform(App.RemoveWidget, menu.tabKey)
    }
    MenuSeparator { contentItem: Rectangle { implicitHeight: 1; color: Qt.rgba(1, 1, 1, 0.12) } }
    NotchMenuItem { text: "Manage Tabs…"; onTriggered: App.perform(App.ManageTabs, menu.tabKey) }
}
