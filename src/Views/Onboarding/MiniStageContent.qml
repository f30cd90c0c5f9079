import QtQuick

// One stage's content inside the miniature notch: fades in while scaling up from 0.92 at the
// top edge when its stage arrives, and out when it leaves.
Item {
    id: content
    property bool shown: false
    anchors.fill: parent
    opacity: shown ? 1 : 0
    visible: opacity > 0
    scale: shown ? 1 : 0.92
    transformOrigin: Item.Top
    Behavior on opacity { NumberAnimation { duration: 260; easing.type: Easing.OutCubic } }
    Behavior on scale { NumberAnimation { duration: 320; easing.type: Easing.OutCubic } }
}
