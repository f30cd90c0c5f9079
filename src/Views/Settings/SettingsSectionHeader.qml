import QtQuick
import Halvane

// The small label above a group, lined up with the text inside the rows.
Text {
    property string title
    text: title
    textFormat: Text.PlainText
    leftPadding: 13
    font.pixelSize: 13
    font.weight: Font.DemiBold
    color: SettingsColor.text
}
