import QtQuick
import QtQuick.Layouts
import Halvane

// Small explanatory text under a group, with an information glyph.
RowLayout {
    id: note
    property string text
    Layout.fillWidth: true
    spacing: 6

    // The note's own markup is `code` spans, drawn in a monospaced face; the rest is plain.
    function styled(plain: string): string {
        const escaped = plain.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
        return escaped.replace(/`([^`]+)`/g, "<font face=\"monospace\">$1</font>")
    }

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
        // Styled text, not Markdown: a Markdown text keeps the height it had when it was first
        // wrapped at no width, which left a band of empty space under the note in a layout.
        text: note.styled(note.text)
        textFormat: Text.StyledText
        wrapMode: Text.Wrap
        font.pixelSize: 11
        color: SettingsColor.tertiary
    }
}
