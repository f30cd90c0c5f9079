import QtQuick
import QtQuick.Layouts
import Halvane

// The AI Usage page: whether the usage tab fetches Claude Code's live plan limits.
ColumnLayout {
    id: pane
    required property SettingsController controller
    readonly property UsagePaneModel model: SettingsPanes.usage(pane)
    spacing: 22

    SettingsGroup {
        label: "Claude Code"
        note: pane.model.note
        SettingsRow {
            title: "Live plan limits"
            subtitle: "5-hour and weekly usage as percentages. When off, the tab uses local Claude Code logs."
            SettingsToggle {
                isOn: pane.model.liveLimits
                onToggled: pane.model.liveLimits = isOn
            }
        }
    }
}
