import QtQuick

// The press effect of the notch's buttons: its content shrinks to 92 % about its centre while
// pressed and springs back on release. `clicked` fires on a completed tap.
Item {
    id: pressable
    default property alias content: inner.data
    readonly property bool pressed: tap.pressed
    signal clicked
    implicitWidth: inner.childrenRect.width
    implicitHeight: inner.childrenRect.height

    Item {
        id: inner
        anchors.fill: parent
        scale: pressable.pressed ? 0.92 : 1
        Behavior on scale { SpringAnimation { spring: 6; damping: 0.4; epsilon: 0.001 } }
    }
    TapHandler {
        id: tap
        onTapped: pressable.clicked()
    }
}
