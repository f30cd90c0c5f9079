import QtQuick

// A row that lights up under the pointer: its content padded 10 × 7 on a rounded rectangle of
// radius 11, white at 7.5 % while hovered. The whole padded rectangle takes hits.
Item {
    id: row
    default property alias content: inner.data
    readonly property bool hovered: hover.hovered
    implicitWidth: inner.childrenRect.width + 20
    implicitHeight: inner.childrenRect.height + 14

    Rectangle {
        anchors.fill: parent
        radius: 11
        color: Qt.rgba(1, 1, 1, row.hovered ? 0.075 : 0)
        Behavior on color { ColorAnimation { duration: 120; easing.type: Easing.OutQuad } }
    }
    Item {
        id: inner
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        anchors.topMargin: 7
        anchors.bottomMargin: 7
    }
    HoverHandler { id: hover }
}
