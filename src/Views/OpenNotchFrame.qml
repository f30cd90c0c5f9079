import QtQuick
import Halvane

// The open notch as the panel draws it, for renders: the expanded view inset by `padding` on
// the left and right over the black notch shape.
Item {
    id: frame
    property real padding: NotchGeometry.openInset / 2

    NotchShape {
        anchors.fill: parent
        topRadius: NotchGeometry.openTopRadius
        bottomRadius: NotchGeometry.openBottomRadius
        fillColor: "black"
    }
    ExpandedView {
        x: frame.padding
        width: frame.width - 2 * frame.padding
        height: frame.height
    }
}
