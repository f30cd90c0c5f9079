import QtQuick
import Halvane
import QtQuick.Window

// The notch panel's window; the window controller places, shows and shapes it.
Window {
    id: window
    visible: false
    color: "transparent"
    title: "Halvane"
    width: NotchModel.windowSize.width
    height: NotchModel.windowSize.height

    NotchRootView {
        anchors.fill: parent
    }
}
