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
        note: pane.model.historyNote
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
            subtitle: pane.model.pasteSubtitle
            SettingsStatusPill {
                text: pane.model.canPaste ? "Enabled" : "Not available on this system"
                tone: pane.model.canPaste ? SettingsColor.Green : SettingsColor.Neutral
            }
        }
    }
}
