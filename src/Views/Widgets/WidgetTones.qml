import QtQuick

// The standard colours of a widget status ("ok", "warning", "critical", "running", "neutral")
// and what each widget view draws when a status is absent.
QtObject {
    readonly property color green: "#30D158"
    readonly property color orange: "#FF9F0A"
    readonly property color red: "#FF453A"
    readonly property color blue: "#0A84FF"
    readonly property color gray: "#8E8E93"
    readonly property color yellow: "#FFD60A"
    readonly property color muted: Qt.rgba(1, 1, 1, 0.55)

    function tone(status: string, absent: color): color {
        switch (status) {
        case "ok": return green
        case "warning": return orange
        case "critical": return red
        case "running": return blue
        case "neutral": return gray
        }
        return absent
    }
    // Big numbers, percentages and tile values.
    function values(status: string): color { return tone(status, "white") }
    // Gauge bars.
    function bars(status: string): color { return tone(status, blue) }
    // Tile tints and row dots: nothing without a status.
    function marks(status: string): color { return tone(status, "transparent") }
    // Charts: running and absent are blue.
    function chart(status: string): color { return tone(status === "running" ? "" : status, blue) }
}
