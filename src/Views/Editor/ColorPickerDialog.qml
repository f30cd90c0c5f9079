import QtQuick
import QtQuick.Dialogs
import Halvane

// The colour dialog of an editor's picker. Closing the editor during a pick of the dialog's eye
// dropper ends the pick first, while the window is there to give back the pointer and cursor.
Item {
    id: picker
    property alias selectedColor: dialog.selectedColor
    signal picked(color color)

    function open() {
        dialog.open()
    }

    ColorDialog {
        id: dialog
        onAccepted: picker.picked(selectedColor)
    }

    // The window's own state, read through the attached Window object so the handler compiles.
    readonly property bool windowShown: Window.visibility !== Window.Hidden
    onWindowShownChanged: {
        if (windowShown || !dialog.visible)
            return
        EditorKeys.endPointerPick(Window.window)
        dialog.reject()
    }
}
