import QtQuick
import QtQuick.Window
import Halvane

// The screenshot editor's window. The application names it "editor" and deletes it when it is
// hidden. The document keeps the edit: reopening shows the same shot, read again from its file,
// with the same marks. Its minimum width leaves it whole in half of a 1920-wide screen, as a
// tiling window manager splits it.
Window {
    id: win
    title: EditorControls.title
    width: 1180
    height: 760
    minimumWidth: content.minimumSize.width
    minimumHeight: content.minimumSize.height
    color: "#1e1e20"

    WindowContent {
        id: content
        anchors.fill: parent
        minimumSize: Qt.size(900, 640)

        ScreenshotEditorView {
            id: editor
            objectName: "editorView"
            anchors.fill: parent
            onCloseRequested: win.close()
        }
    }

    Connections {
        target: EditorKeys
        function onCopyAndCloseRequested(window: Window) {
            if (window === win)
                editor.copyAndClose()
        }
    }

    // The keys are the application's from the first editor on (the notch's Escape rule then
    // no longer collapses the notch while an editor has the key).
    Component.onCompleted: EditorKeys.install()
}
