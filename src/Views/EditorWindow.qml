import QtQuick
import QtQuick.Window
import Halvane

// The screenshot editor's window. The application names it "editor" and deletes it when it is
// hidden. The document keeps the edit: reopening shows the same shot, read again from its file,
// with the same marks.
Window {
    id: win
    title: EditorControls.title
    width: 1180
    height: 760
    minimumWidth: 980
    minimumHeight: 640
    color: "#1e1e20"

    ScreenshotEditorView {
        id: editor
        anchors.fill: parent
        onCloseRequested: win.close()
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
