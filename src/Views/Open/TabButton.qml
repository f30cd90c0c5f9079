import QtQuick
import QtQuick.Controls
import Halvane

// One tab of the tab bar: its symbol, the title only while selected, an orange count badge, and a
// tooltip with the Ctrl+number that selects it. A title longer than `titleRoom` is cut at a
// whole character with "…" (the tooltip says it all), so a long widget title leaves the other
// tabs in the bar.
Item {
    id: button
    property string tabKey
    property bool selected
    property int badge
    property string title
    property string symbol
    property int index
    property real titleRoom: 160
    // The first nine tabs answer to Ctrl+1 … Ctrl+9.
    readonly property string tooltip: index <= 8 ? title + "  Ctrl+" + (index + 1) : title
    signal clicked()
    signal menuRequested()

    implicitWidth: label.implicitWidth + (selected ? 20 : 16)
    implicitHeight: 26
    width: implicitWidth
    height: 26
    scale: tap.pressed ? 0.92 : 1
    Behavior on scale { SpringAnimation { spring: 6; damping: 0.6 } }
    Behavior on width { NumberAnimation { duration: 260; easing.type: Easing.OutCubic } }

    // The faint pill of a hovered, unselected tab (the selected tab's pill is the bar's).
    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: Qt.rgba(1, 1, 1, 0.06)
        opacity: hover.hovered && !button.selected ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 120; easing.type: Easing.OutQuad } }
    }

    Row {
        id: label
        anchors.centerIn: parent
        spacing: 5
        opacity: button.selected ? 1 : (hover.hovered ? 0.85 : 0.48)
        Behavior on opacity { NumberAnimation { duration: 120; easing.type: Easing.OutQuad } }
        SymbolImage {
            anchors.verticalCenter: parent.verticalCenter
            name: button.symbol
            size: 12
        }
        Text {
            objectName: "tabTitle"
            anchors.verticalCenter: parent.verticalCenter
            visible: button.selected
            width: Math.min(implicitWidth, button.titleRoom)
            elide: Text.ElideRight
            maximumLineCount: 1
            text: button.title
            color: "white"
            font.pixelSize: 12
            font.weight: Font.DemiBold
        }
    }

    // The count badge, top trailing.
    Rectangle {
        id: badgeView
        objectName: "tabBadge"
        visible: scale > 0.01
        scale: button.badge >= 1 ? 1 : 0.00001
        Behavior on scale { SpringAnimation { spring: 5; damping: 0.5 } }
        x: parent.width - width / 2 - 2
        y: -5
        width: Math.max(15, count.implicitWidth + 8)
        height: 15
        radius: height / 2
        color: "orange"
        border.color: "black"
        border.width: 1.5
        Text {
            id: count
            objectName: "tabBadgeText"
            anchors.centerIn: parent
            text: button.badge
            color: "black"
            font.pixelSize: 9
            font.bold: true
        }
    }

    HoverHandler { id: hover }
    TapHandler {
        id: tap
        onTapped: button.clicked()
    }
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: button.menuRequested()
    }
    PanelToolTip {
        text: button.tooltip
        delay: 700
    }
}
