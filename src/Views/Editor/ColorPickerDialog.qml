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

    Connections {
        target: picker.Window.window
        function onVisibleChanged() {
            if (picker.Window.window.visible || !dialog.visible)
                return
            EditorKeys.endPointerPick(picker.Window.window)
            dialog.reject()
        }
    }
}
