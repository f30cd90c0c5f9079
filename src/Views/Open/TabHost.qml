import QtQuick
import Halvane

// The content of the selected tab. Each tab's view comes from the subsystem that owns it and is
// found by one rule: the tab's record (NotchTab) names a file of the Halvane module, and a
// custom widget's tab shows "Custom/CustomWidgetView.qml" with its `widget` property set to the
// CustomWidget. A view whose file isn't in the build yet leaves an empty placeholder with the
// tab's symbol and title. A view may declare `property bool targeted` (true while a drag is over
// the open notch; the Shelf uses it). To plug a tab in, name its file in its record.
Item {
    id: host
    property string tabKey: NotchModel.tabKey
    property var widget: null // the CustomWidget of a custom tab; null when it is gone
    property string title
    property string symbol
    clip: true

    readonly property bool custom: tabKey.startsWith("custom:")
    readonly property string path: custom ? (widget ? "Custom/CustomWidgetView.qml" : "") : NotchModel.tabFor(tabKey).view

    // Every tab change replaces the content; the new one slides in from the side the
    // selection moved to.
    onTabKeyChanged: enter.restart()

    ViewSlot {
        id: view
        width: parent.width
        height: parent.height
        path: host.path
        identity: host.tabKey
        properties: host.custom ? { "widget": host.widget } : {}
        // Views without the property get no target at all: a Binding warns about a missing
        // property even while its `when` is false. Set once per view, not bound: a binding would
        // read the very property the Binding below writes.
        property var targetable: null
        onItemChanged: targetable = item !== null && ("targeted" in item) ? item : null
        Binding {
            target: view.targetable
            property: "targeted"
            value: DropTarget.targeted
            when: view.targetable !== null
        }
    }

    EmptyPlaceholder {
        objectName: "tabPlaceholder"
        anchors.fill: parent
        visible: !view.available
        symbol: host.custom && !host.widget ? "puzzlepiece.extension" : host.symbol
        title: host.custom && !host.widget ? "Widget removed" : host.title
        detail: ""
    }

    ParallelAnimation {
        id: enter
        NumberAnimation { target: view; property: "x"; from: NotchModel.tabDirection * 28; to: 0; duration: 340; easing.type: Easing.OutCubic }
        NumberAnimation { target: host; property: "opacity"; from: 0; to: 1; duration: 220 }
    }
}
