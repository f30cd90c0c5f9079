import QtQuick

// A card of the open notch: its content padded 12 on a NotchSurface of radius 16. Children go
// into the padded content area.
Item {
    id: card
    default property alias content: inner.data
    implicitHeight: inner.childrenRect.height + 24

    NotchSurface {
        anchors.fill: parent
        radius: 16
    }
    Item {
        id: inner
        anchors.fill: parent
        anchors.margins: 12
    }
}
