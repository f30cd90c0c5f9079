import QtQuick
import QtQuick.Window
import Halvane

// The settings window: 942 × 704 at first, never smaller than 860 × 600 where the window manager
// lets it choose (in a smaller tile the content scrolls). Its owner deletes it once hidden, so
// the next opening starts with empty history and search on the stored page.
Window {
    id: window
    title: "Halvane Settings"
    width: 942
    height: 704
    minimumWidth: content.minimumSize.width
    minimumHeight: content.minimumSize.height
    color: SettingsColor.window

    WindowContent {
        id: content
        anchors.fill: parent
        minimumSize: Qt.size(860, 600)

        SettingsView {
            objectName: "settingsView"
            anchors.fill: parent
            focus: true
        }
    }
}
