import QtQuick
import Halvane

// A General overview row: the whole row opens another page; its status pill and a chevron at
// the right.
SettingsRow {
    id: row
    property string pillText
    property int pillTone: SettingsColor.Green
    clickable: true

    SettingsStatusPill {
        anchors.verticalCenter: parent.verticalCenter
        text: row.pillText
        tone: row.pillTone
    }
    SettingsChevron { anchors.verticalCenter: parent.verticalCenter }
}
