import QtQuick
import QtQuick.Window
import Halvane

// The settings window: 942 × 704 at first, never smaller than 860 × 600. Its owner deletes it
// once hidden, so the next opening starts with empty history and search on the stored page.
Window {
    id: window
    title: "Halvane Settings"
    width: 942
    height: 704
    minimumWidth: 860
    minimumHeight: 600
    color: SettingsColor.window

    SettingsView {
        anchors.fill: parent
        focus: true
    }
}
