import QtQuick
import Halvane

// A coloured dot and a short status word, both in the tone's colour.
Row {
    id: pill
    property string text
    property int tone: SettingsColor.Green
    readonly property color toneColor: SettingsColor.tone(pill.tone)
    spacing: 6

    Rectangle {
        anchors.verticalCenter: parent.verticalCenter
        width: 6
        height: 6
        radius: 3
        color: pill.toneColor
    }
    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: pill.text
        textFormat: Text.PlainText
        font.pixelSize: 12
        font.weight: Font.Medium
        color: pill.toneColor
    }
}
