import QtQuick
import Halvane

// The plus button at the end of the tab bar: starts a new widget.
Item {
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
