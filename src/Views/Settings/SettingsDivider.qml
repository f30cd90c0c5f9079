import QtQuick
import QtQuick.Layouts
import Halvane

// The hairline between two rows of a card, inset like the row text.
Rectangle {
    Layout.fillWidth: true
    Layout.leftMargin: 13
    Layout.rightMargin: 13
    implicitHeight: 1
    color: SettingsColor.border
}
