import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Halvane

// The Later & Reminders page: closing saved browser tabs where tabs can be read, where the Later
// list is stored, and the access to the reminder lists.
ColumnLayout {
    id: pane
    required property SettingsController controller
    readonly property LaterPaneModel model: SettingsPanes.later(pane)
    readonly property SettingValues values: SettingsPanes.values(pane)
    spacing: 22

    SettingsGroup {
        label: "Later"
        SettingsRow {
            visible: pane.model.showCloseTabs
            title: "Close tabs after saving"
            subtitle: pane.model.closeTabsSubtitle
            SettingsToggle {
                readonly property SettingValue setting: pane.values.of("laterCloseTabs")
                isOn: setting.value
                onToggled: setting.value = isOn
            }
        }
        SettingsDivider { visible: pane.model.showCloseTabs }
        SettingsRow {
            title: "Stored in"
            subtitle: pane.model.storedIn
            textFormat: Text.PlainText
            Button {
                text: "Show"
                onClicked: pane.model.showStoredIn()
            }
        }
    }

    SettingsGroup {
        label: "Reminders"
        SettingsRow {
            title: "Reminders"
            subtitle: "Your iCalendar reminder lists, which any CalDAV tool can sync"
            SettingsStatusPill {
                visible: pane.model.remindersTrailing === LaterPaneModel.Trailing.allowed
                text: "Allowed"
                tone: SettingsColor.Green
            }
            Button {
                visible: pane.model.remindersTrailing !== LaterPaneModel.Trailing.allowed
                text: pane.model.remindersTrailing === LaterPaneModel.Trailing.openPrivacySettings
                      ? "Open Privacy Settings…" : "Allow…"
                onClicked: pane.model.requestAccess()
            }
        }
    }
}
