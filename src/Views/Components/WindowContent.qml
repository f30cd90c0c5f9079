import QtQuick
import QtQuick.Controls.Basic

// Holds a window's content at the window's real size, whatever size the window manager gave it.
// A tiling window manager hands out tiles without asking, smaller than the content's minimum
// too: the content then keeps its minimum and scrolls inside the tile, so nothing overlaps or is
// cut off out of reach. Its one child fills it (anchors.fill: parent). The window asks for the
// same minimum where the window manager lets it choose (not on Wayland: see WindowPlacement).
Flickable {
    id: area
    required property size minimumSize
    default property alias content: holder.data

    contentWidth: Math.max(width, minimumSize.width)
    contentHeight: Math.max(height, minimumSize.height)
    // Presses and drags belong to the content (a canvas, a split handle); the bars scroll.
    interactive: false
    boundsBehavior: Flickable.StopAtBounds
    clip: contentWidth > width || contentHeight > height

    ScrollBar.horizontal: ScrollBar {
        objectName: "windowScrollHorizontal"
        policy: area.contentWidth > area.width ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
    }
    ScrollBar.vertical: ScrollBar {
        objectName: "windowScrollVertical"
        policy: area.contentHeight > area.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
    }

    Item {
        id: holder
        width: area.contentWidth
        height: area.contentHeight
    }
}
