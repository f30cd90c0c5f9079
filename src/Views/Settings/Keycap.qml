import QtQuick
import Halvane

// One key drawn as a key cap; the text shows as it is.
Rectangle {
    id: cap
    property string text
    implicitWidth: label.implicitWidth + 14
    implicitHeight: 22
    radius: 5
    color: SettingsColor.keycap
    border.width: 1
    border.color: SettingsColor.keycapBorder

    Text {
        id: label
        anchors.centerIn: parent
        text: cap.text
        textFormat: Text.PlainText
        font.pixelSize: 12
        font.weight: Font.DemiBold
        color: SettingsColor.text
    }
}
