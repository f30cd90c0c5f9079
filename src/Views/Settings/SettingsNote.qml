import QtQuick
import QtQuick.Layouts
import Halvane

// Small explanatory text under a group, with an information glyph.
RowLayout {
    id: note
    property string text
    Layout.fillWidth: true
    spacing: 6

    SymbolImage {
        Layout.alignment: Qt.AlignTop
        Layout.leftMargin: 2
        Layout.topMargin: 1
        name: "info.circle"
        size: 10.5
        Layout.preferredWidth: 10.5
        Layout.preferredHeight: 10.5
        tint: SettingsColor.tertiary
    }
    Text {
        Layout.fillWidth: true
        text: note.text
        textFormat: Text.MarkdownText
        wrapMode: Text.Wrap
        font.pixelSize: 11
        color: SettingsColor.tertiary
    }
}
