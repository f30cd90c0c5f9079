pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Halvane

// One section of the scripts menu: its heading, "Nothing", then every script, the chosen one
// ticked; "No scripts found" when there are none.
Column {
    id: section
    property string heading
    property bool atStart: true
    readonly property string chosen: atStart ? FocusStore.startShortcut : FocusStore.endShortcut
    width: 200
    signal done()

    function choose(name: string) {
        if (atStart)
            FocusStore.startShortcut = name
        else
            FocusStore.endShortcut = name
        done()
    }

    Text {
        leftPadding: 8
        text: section.heading
        color: Qt.rgba(1, 1, 1, 0.5)
        font.pixelSize: 11
        font.weight: Font.DemiBold
    }
    NotchMenuItem {
        width: section.width
        text: (section.chosen.length === 0 ? "✓ " : "") + "Nothing"
        onTriggered: section.choose("")
    }
    Repeater {
        model: FocusStore.shortcuts
        delegate: NotchMenuItem {
            id: script
            required property string modelData
            width: section.width
            text: (script.modelData === section.chosen ? "✓ " : "") + script.modelData
            onTriggered: section.choose(script.modelData)
        }
    }
    Text {
        visible: FocusStore.shortcuts.length === 0
        leftPadding: 8
        text: "No scripts found"
        color: Qt.rgba(1, 1, 1, 0.5)
        font.pixelSize: 12
    }
}
