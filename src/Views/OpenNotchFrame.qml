import QtQuick
import Halvane

// The open notch as the panel draws it, for renders: the expanded view inset by `padding` on
// the left and right over the black notch shape.
Item {
    id: frame
    property real padding: 12

    NotchShape {
        anchors.fill: parent
        topRadius: 12
        bottomRadius: 28
        fillColor: "black"
    }
    ExpandedView {
        x: frame.padding
        width: frame.width - 2 * frame.padding
        height: frame.height
    }
}
