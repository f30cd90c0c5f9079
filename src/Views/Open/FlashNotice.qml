import QtQuick
import Halvane

// The notch's short notice while the notch is open: the closed notch shows it beside itself,
// where an open panel would hide it, so a result of something done in the open notch (a menu's
// "Check for Updates…", a tab's "Run Now") shows here at the foot of the panel.
Rectangle {
    id: notice
    objectName: "flashNotice"
    readonly property notchFlash flash: NotchModel.flash
    property real maxWidth: 600
    visible: NotchModel.hasFlash
    width: Math.min(row.implicitWidth + 24, maxWidth)
    height: 28
    radius: height / 2
    color: Qt.rgba(0.18, 0.18, 0.2, 0.97)
    border.color: Qt.rgba(1, 1, 1, 0.14)
    border.width: 0.5

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 6
        SymbolImage {
            anchors.verticalCenter: parent.verticalCenter
            name: notice.flash.icon
            size: 12
        }
        Text {
            objectName: "flashText"
            anchors.verticalCenter: parent.verticalCenter
            text: notice.flash.text
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 12
            font.weight: Font.DemiBold
        }
        Text {
            objectName: "flashDetail"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, notice.maxWidth - 24 - 18 - 12 - 6 * 2)
            text: notice.flash.detail
            textFormat: Text.PlainText
            color: Qt.rgba(1, 1, 1, 0.7)
            font.pixelSize: 12
            elide: Text.ElideRight
        }
    }
}
