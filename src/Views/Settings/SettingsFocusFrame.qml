import QtQuick
import QtQuick.Templates as T
import Halvane

// The ring around the control that has the keyboard focus when the keyboard put it there (Tab,
// Shift+Tab, a shortcut), as Qt's controls mark focus: a click gives none. One ring serves the
// window: it rides on the focused control, so it scrolls and hides with it.
Rectangle {
    id: ring
    // The window's item with the active focus.
    property Item target
    readonly property T.Control control: target as T.Control
    readonly property T.TextField field: target as T.TextField
    readonly property bool shown: (control !== null && control.visualFocus)
        || (field !== null && field.activeFocus && byKeyboard(field.focusReason))

    function byKeyboard(reason: int): bool {
        return reason === Qt.TabFocusReason || reason === Qt.BacktabFocusReason
            || reason === Qt.ShortcutFocusReason
    }

    objectName: "focusFrame"
    parent: shown ? target : null
    visible: shown
    x: -3
    y: -3
    z: 100
    width: parent ? parent.width + 6 : 0
    height: parent ? parent.height + 6 : 0
    radius: 6
    color: "transparent"
    border.width: 2
    border.color: SettingsColor.accent
}
