import QtQuick

// The capsule behind the filter chip that is on, shared by one row of chips: when another chip is
// chosen it slides there. It sits behind `row`, in the row's parent; each chip of the row names it
// as its `highlight` and hands itself over when it turns on.
Rectangle {
    id: highlight
    objectName: "chipHighlight"
    required property Item row
    property Item current: null
    // It slides only from one chip to another: its first place it takes at once.
    property bool slides: false

    // The chip it last stood behind stays its place while none is on, so the next one is reached
    // by a slide whichever of the two chips turns first.
    property bool lit: false
    visible: current !== null && lit
    x: current ? row.x + current.x : 0
    y: current ? row.y + current.y : 0
    width: current ? current.width : 0
    height: current ? current.height : 0
    radius: height / 2
    color: Qt.rgba(1, 1, 1, 0.17)
    border.width: 0.5
    border.color: Qt.rgba(1, 1, 1, 0.1)

    Behavior on x { enabled: highlight.slides; SpringAnimation { spring: 5; damping: 0.7; epsilon: 0.25 } }
    Behavior on width { enabled: highlight.slides; SpringAnimation { spring: 5; damping: 0.7; epsilon: 0.25 } }

    function take(chip: Item) {
        slides = current !== null
        current = chip
        lit = true
    }

    function leave(chip: Item) {
        if (current === chip)
            lit = false
    }
}
