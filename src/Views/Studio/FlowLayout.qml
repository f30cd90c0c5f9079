import QtQuick

// Places its children left to right at their own implicit size and wraps to a new line when
// the next one would pass the right edge, like words in a paragraph. `spacing` is both the gap
// between neighbours and between lines. The first child of a line never wraps, so a child wider
// than the layout sits alone on its line and overflows it. Lines are top-aligned.
Item {
    id: flow
    property real spacing: 0
    // The width the layout may fill; negative means unlimited (everything on one line).
    property real available: width > 0 ? width : -1

    implicitWidth: measured.width
    implicitHeight: measured.height
    readonly property size measured: measure()

    function sizes() {
        const list = []
        for (let i = 0; i < children.length; ++i) {
            const c = children[i]
            if (c.visible && c.delegate === undefined) // a Repeater places its items but isn't one
                list.push({ item: c, w: c.implicitWidth, h: c.implicitHeight })
        }
        return list
    }

    function measure() {
        let x = 0, y = 0, line = 0, widest = 0
        for (const s of sizes()) {
            if (x > 0 && available >= 0 && x + s.w > available) {
                y += line + spacing
                x = 0
                line = 0
            }
            x += s.w + spacing
            widest = Math.max(widest, x - spacing)
            line = Math.max(line, s.h)
        }
        return Qt.size(widest, y + line)
    }

    function place() {
        let x = 0, y = 0, line = 0
        const right = available >= 0 ? available : Infinity
        for (const s of sizes()) {
            if (x > 0 && x + s.w > right) {
                x = 0
                y += line + spacing
                line = 0
            }
            s.item.x = x
            s.item.y = y
            s.item.width = s.w
            s.item.height = s.h
            line = Math.max(line, s.h)
            x += s.w + spacing
        }
    }

    onMeasuredChanged: place()
    onWidthChanged: place()
    onChildrenChanged: place()
    Component.onCompleted: place()
}
