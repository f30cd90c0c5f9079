import QtQuick
import Halvane

// Share: Linux has no share sheet, so the exported picture goes to the desktop's "open with"
// chooser (or the file manager). Without a picture it does nothing.
EditorButton {
    objectName: "share"
    title: "Share"
    symbol: "square.and.arrow.up"
    help: "Share"
    onClicked: EditorControls.share()
}
