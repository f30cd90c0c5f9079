import QtQuick
import QtQuick.Window
import Halvane

// The feedback window: 560 wide, as tall as its form, centred. Its owner deletes it once hidden,
// so the next opening starts with an empty form.
Window {
    id: window
    title: "Send Feedback"
    width: 560
    height: content.implicitHeight
    minimumWidth: 560
    maximumWidth: 560
    minimumHeight: content.implicitHeight
    maximumHeight: content.implicitHeight
    color: "#1c1c1e"
    Component.onCompleted: {
        x = Screen.virtualX + (Screen.width - width) / 2
        y = Screen.virtualY + (Screen.height - height) / 2
    }

    FeedbackView {
        id: content
        focus: true
        onCloseRequested: window.close()
    }
}
