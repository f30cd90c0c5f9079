import QtQuick
import QtQuick.Layouts
import Halvane

// The large heading at the top of a pane, with an optional status pill at its right.
RowLayout {
    id: header
    property string title
    property string subtitle
    property string pillText
    property int pillTone: SettingsColor.Green
    Layout.fillWidth: true
    Layout.topMargin: 2
    spacing: 12

    ColumnLayout {
        Layout.alignment: Qt.AlignTop
        Layout.fillWidth: true
        spacing: 4
        Text {
            Layout.fillWidth: true
            text: header.title
            textFormat: Text.PlainText
            font.pixelSize: 22
            font.weight: Font.Bold
            color: SettingsColor.text
            elide: Text.ElideRight
        }
        Text {
            Layout.fillWidth: true
            text: header.subtitle
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 13
            color: SettingsColor.secondary
        }
    }
    SettingsStatusPill {
        Layout.alignment: Qt.AlignTop
        Layout.topMargin: 6
        Layout.leftMargin: 12
        visible: header.pillText.length > 0
        text: header.pillText
        tone: header.pillTone
    }
}
