import QtQuick

// The background of a list row: faint while hovered, or tinted when the row is highlighted
// (a highlight ignores hover). A translucent highlight tints as much less, so fading its alpha
// fades the tint out.
Rectangle {
    property bool hover: false
    property color highlight: "transparent"
    readonly property bool highlighted: highlight.a > 0
    radius: 12
    border.width: 0.5
    color: highlighted ? Qt.rgba(highlight.r, highlight.g, highlight.b, 0.14 * highlight.a)
                       : hover ? Qt.rgba(1, 1, 1, 0.075) : "transparent"
    border.color: highlighted ? Qt.rgba(highlight.r, highlight.g, highlight.b, 0.35 * highlight.a)
                              : hover ? Qt.rgba(1, 1, 1, 0.07) : "transparent"
}
