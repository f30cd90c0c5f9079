pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Halvane

// One alert under the closed notch: a tinted icon tile, the title and subtitle with a "+N more"
// badge, one capsule button per action and, when no action dismisses it, a close button.
// `alert` is AlertCenter.current; the buttons go back to the alert center.
Column {
    id: banner
    property alertBanner alert
    property int more: alert.more
    property real notchHeight: NotchModel.notchSize.height

    Item { width: 1; height: banner.notchHeight }

    Row {
        id: content
        x: 14
        width: banner.width - 28
        height: 48
        spacing: 10

        Rectangle {
            id: tile
            anchors.verticalCenter: parent.verticalCenter
            width: 32
            height: 32
            radius: 9
            color: Qt.rgba(banner.alert.tint.r, banner.alert.tint.g, banner.alert.tint.b, 0.18)
            SymbolImage {
                anchors.centerIn: parent
                name: banner.alert.icon
                size: 14
                tint: banner.alert.tint
            }
        }

        Column {
            id: texts
            anchors.verticalCenter: parent.verticalCenter
            width: content.width - tile.width - buttons.width - content.spacing * 2 - 6
            spacing: 1
            Text {
                width: parent.width
                text: banner.alert.title
                color: "white"
                font.pixelSize: 13
                font.weight: Font.DemiBold
                elide: Text.ElideRight
            }
            Row {
                spacing: 5
                Text {
                    text: banner.alert.subtitle
                    color: Qt.rgba(1, 1, 1, 0.55)
                    font.pixelSize: 11
                    elide: Text.ElideRight
                    width: Math.min(implicitWidth, texts.width - (moreBadge.visible ? moreBadge.width + 5 : 0))
                }
                Rectangle {
                    id: moreBadge
                    visible: banner.more >= 1
                    width: moreText.implicitWidth + 10
                    height: moreText.implicitHeight + 2
                    radius: height / 2
                    color: Qt.rgba(1, 1, 1, 0.1)
                    Text {
                        id: moreText
                        anchors.centerIn: parent
                        text: "+" + banner.more + " more"
                        color: Qt.rgba(1, 1, 1, 0.7)
                        font.pixelSize: 11
                        font.weight: Font.DemiBold
                    }
                }
            }
        }

        Row {
            id: buttons
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6
            Repeater {
                model: banner.alert.actions
                delegate: Rectangle {
                    id: actionButton
                    required property alertButton modelData
                    anchors.verticalCenter: parent.verticalCenter
                    width: label.implicitWidth + 22
                    height: label.implicitHeight + 11
                    radius: height / 2
                    color: modelData.prominent ? banner.alert.tint : Qt.rgba(1, 1, 1, 0.14)
                    scale: tap.pressed ? 0.92 : 1
                    Behavior on scale { SpringAnimation { spring: 6; damping: 0.6 } }
                    Text {
                        id: label
                        anchors.centerIn: parent
                        text: actionButton.modelData.title
                        color: actionButton.modelData.prominent ? "black" : "white"
                        font.pixelSize: 12
                        font.weight: Font.DemiBold
                    }
                    TapHandler {
                        id: tap
                        onTapped: AlertCenter.run(banner.alert.id, actionButton.modelData.id)
                    }
                }
            }
            Rectangle {
                visible: banner.alert.closeButton
                anchors.verticalCenter: parent.verticalCenter
                width: 20
                height: 20
                radius: 10
                color: Qt.rgba(1, 1, 1, 0.08)
                scale: closeTap.pressed ? 0.92 : 1
                SymbolImage {
                    anchors.centerIn: parent
                    name: "xmark"
                    size: 9
                    tint: Qt.rgba(1, 1, 1, 0.6)
                }
                TapHandler { id: closeTap; onTapped: AlertCenter.dismiss(banner.alert.id) }
                PanelToolTip {
                    text: "Dismiss"
                }
            }
        }
    }
}
