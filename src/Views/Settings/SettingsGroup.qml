import QtQuick
import QtQuick.Layouts
import Halvane

// A labelled card: the label (and an optional view at its right) over the card that holds the
// content, and an optional note under it.
ColumnLayout {
    id: group
    property string label
    property string note
    // An optional view at the right end of the header line.
    property alias trailing: trailingHolder.data
    default property alias content: card.content
    Layout.fillWidth: true
    spacing: 8

    RowLayout {
        Layout.fillWidth: true
        SettingsSectionHeader { title: group.label }
        Item { Layout.fillWidth: true }
        Row {
            id: trailingHolder
            Layout.rightMargin: 4
            visible: children.length > 0
        }
    }
    SettingsCard { id: card }
    SettingsNote {
        visible: group.note.length > 0
        text: group.note
    }
}
