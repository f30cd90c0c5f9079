import QtQuick

// Holds one item that comes in from its top edge while fading in when `shown` turns true, and
// leaves the same way. The height it asks of a layout grows and shrinks with it (plus `gap`
// below while shown), so the items under it make room smoothly. With `animated` false the change
// is instant.
Item {
    id: reveal
    property bool shown: false
    property bool animated: true
    property real gap: 0
    // A spring as SpringAnimation counts it (steps of 16 ms): spring = ω² × 0.016 and
    // damping = 2ζω × 0.016.
    property real spring: 5
    property real damping: 0.5
    default property alias content: holder.data

    // 0 hidden … 1 shown; the spring may carry it a hair past 1.
    property real progress: shown ? 1 : 0
    Behavior on progress {
        enabled: reveal.animated
        SpringAnimation { spring: reveal.spring; damping: reveal.damping; epsilon: 0.002 }
    }
    readonly property real fraction: Math.max(0, Math.min(1, progress))

    implicitHeight: (holder.height + gap) * fraction
    visible: shown || progress > 0
    clip: true

    Item {
        id: holder
        width: reveal.width
        height: childrenRect.height
        y: (reveal.fraction - 1) * height
        opacity: reveal.fraction
    }
}
