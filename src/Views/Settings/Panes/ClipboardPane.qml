import QtQuick
import QtQuick.Layouts
import Halvane

// The Clipboard page: the cycling hot key and whether a cycled item can be pasted for the user.
ColumnLayout {
    id: pane
    required property SettingsController controller
    readonly property ClipboardPaneModel model: SettingsPanes.clipboard(pane)
    spacing: 22

    SettingsGroup {
        label: "History"
        note: "Keeps the last 50 text items on this computer and skips anything password managers mark as concealed."
        SettingsRow {
            title: "Cycle with Super+Shift+V"
            subtitle: pane.model.cycleSubtitle
            SettingsToggle {
                isOn: pane.model.clipCycle
                onToggled: pane.model.clipCycle = isOn
            }
        }
        SettingsDivider { }
        SettingsRow {
            title: "Paste automatically"
            subtitle: "Needs the XTest extension, used only to send Ctrl+V. Without it the item is copied and you press Ctrl+V."
            SettingsStatusPill {
                text: pane.model.canPaste ? "Enabled" : "Not available on this system"
                tone: pane.model.canPaste ? SettingsColor.Green : SettingsColor.Neutral
            }
        }
    }
}
