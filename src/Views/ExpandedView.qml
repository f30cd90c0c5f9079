import QtQuick
import Halvane

// The open notch: the header row, then either one full-area screen that another part of the app
// has open (the clip-cycle preview, the command bar, the file-action panel, the Widget Studio, in
// that priority) or the tab bar above the selected tab's content. The whole view is the drop
// target of the open notch. Screens of later subsystems plug in through their module paths
// (Open/ViewSlot.qml); the tab content through the table in Open/TabHost.qml.
Item {
    id: open
    width: NotchGeometry.openWidth - NotchGeometry.openInset
    height: NotchGeometry.openHeight

    readonly property bool cycling: NotchModel.clipCycle !== undefined && NotchModel.clipCycle !== null
    readonly property bool commandOpen: CommandStore.isOpen
    readonly property bool jobOpen: FileActions.hasJob
    readonly property bool studioOpen: WidgetBuilder.isOpen

    // The visible tabs: the built-ins, then one per custom widget in the store's order, put in
    // the user's order, without the hidden ones. Mirrored into the model for keys and swipes.
    readonly property var tabs: {
        const keys = NotchModel.builtInKeys.slice()
        const widgets = CustomWidgetStore.widgets
        for (let i = 0; i < widgets.length; ++i)
            keys.push("custom:" + widgets[i].widgetId)
        const hidden = NotchModel.hiddenTabs
        void NotchModel.tabOrder // read by orderedKeys(): a new order recomputes the list
        return NotchModel.orderedKeys(keys).filter(k => hidden.indexOf(k) < 0)
    }
    onTabsChanged: NotchModel.setVisibleTabKeys(tabs)
    Component.onCompleted: NotchModel.setVisibleTabKeys(tabs)

    TabNames { id: tabNames }

    Column {
        id: panelColumn
        anchors.fill: parent
        anchors.leftMargin: 6
        anchors.rightMargin: 6
        anchors.bottomMargin: 14
        spacing: 8

        OpenHeader {
            id: header
            objectName: "openHeader"
            width: parent.width
            titleKey: open.commandOpen ? "search" : open.studioOpen ? "studio" : NotchModel.tabKey
            title: open.commandOpen ? "Search" : open.studioOpen ? "Widget Studio" : tabNames.titleOf(NotchModel.tabKey)
            symbol: open.commandOpen ? "magnifyingglass" : open.studioOpen ? "wand.and.stars"
                                                                             : tabNames.symbolOf(NotchModel.tabKey)
        }

        // The main area.
        Item {
            id: main
            width: parent.width
            height: parent.height - header.height - panelColumn.spacing

            readonly property string screen: open.cycling ? "Clipboard/ClipCycleView.qml"
                : open.commandOpen ? "Command/CommandBarView.qml"
                : open.jobOpen ? "Actions/FileActionPanel.qml"
                : open.studioOpen ? "Studio/WidgetStudioView.qml" : ""

            ViewSlot {
                id: screenSlot
                anchors.fill: parent
                path: main.screen
                visible: main.screen !== ""
                opacity: visible ? 1 : 0
                scale: visible ? 1 : 0.98
                transformOrigin: Item.Top
                Behavior on opacity { NumberAnimation { duration: 240 } }
                Behavior on scale { NumberAnimation { duration: 300; easing.type: Easing.OutCubic } }
            }

            Column {
                anchors.fill: parent
                visible: main.screen === ""
                TabBar {
                    id: tabBar
                    width: parent.width
                    height: 28
                    tabs: open.tabs
                    names: tabNames
                }
                TabHost {
                    width: parent.width
                    height: parent.height - tabBar.height
                    widget: tabNames.widgetOf(NotchModel.tabKey)
                    title: tabNames.titleOf(NotchModel.tabKey)
                    symbol: tabNames.symbolOf(NotchModel.tabKey)
                }
            }
        }
    }

    // The open notch as one drop target; the drag's data reaches DropTarget from the window.
    DropArea {
        anchors.fill: parent
        onEntered: DropTarget.targeted = true
        onExited: DropTarget.targeted = false
        onDropped: (drop) => {
            DropTarget.drop()
            drop.accept(Qt.CopyAction)
        }
    }

    // The action grid over the main area while a drag of files that fit actions is over the notch.
    // Its view comes with the file actions: it gets `actions` and `summary`, and its tiles call
    // DropTarget.hovering = action, DropTarget.leaveTile(action) and DropTarget.dropOn(action).
    ViewSlot {
        anchors.fill: parent
        anchors.topMargin: NotchModel.notchSize.height + 8
        anchors.leftMargin: 6
        anchors.rightMargin: 6
        anchors.bottomMargin: 14
        path: DropTarget.showActions ? "Actions/DropActionsGrid.qml" : ""
        properties: ({ "actions": DropTarget.actions, "summary": DropTarget.summary })
    }

    FlashNotice {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 20
        maxWidth: parent.width - 60
    }
}
