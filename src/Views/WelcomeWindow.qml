import QtQuick
import QtQuick.Window
import Halvane

// The welcome window: 900 × 590, fixed, centred, with the window manager's frame. Its leaving the
// screen by any means (closed, finished, the app quit or ended by a signal) marks onboarding
// done; its owner deletes it once hidden, so the next opening starts again at the first step
// with the saved packs.
Window {
    id: window
    title: "Welcome to Halvane"
    width: 900
    height: 590
    minimumWidth: 900
    maximumWidth: 900
    minimumHeight: 590
    maximumHeight: 590
    color: "#0d0d14"
    readonly property int flowStep: content.flow.step
    Component.onCompleted: {
        x = Screen.virtualX + (Screen.width - width) / 2
        y = Screen.virtualY + (Screen.height - height) / 2
    }
    onVisibleChanged: if (!visible) content.flow.closed()
    // A quit (the menu's, or a signal's) takes the window down without hiding it first.
    Connections {
        target: Qt.application
        function onAboutToQuit() {
            if (window.visible)
                content.flow.closed()
        }
    }

    OnboardingView {
        id: content
        anchors.fill: parent
        focus: true
    }
    Connections {
        target: content.flow
        function onCloseRequested() { window.close() }
    }
}
