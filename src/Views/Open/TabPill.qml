import QtQuick

// The tab bar's selection pill, as wide as the selected tab's button, at the right of the
// highlight the list moves under that button.
Item {
    id: pill
    property real pillWidth: 0
    z: 0
    Rectangle {
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: pill.pillWidth
        height: 26
        radius: 13
        color: Qt.rgba(1, 1, 1, 0.15)
        border.color: Qt.rgba(1, 1, 1, 0.08)
        border.width: 0.5
    }
}
