import QtQuick

// The translucent surface behind cards: a faint fill, a top gradient of the tint (white without
// one) and a thin light outline that fades toward the bottom.
Item {
    id: surface
    property real radius: 16
    property color tint: "transparent"
    readonly property bool tinted: tint.a > 0

    Rectangle {
        anchors.fill: parent
        radius: surface.radius
        color: Qt.rgba(1, 1, 1, 0.055)
    }
    Rectangle {
        anchors.fill: parent
        radius: surface.radius
        gradient: Gradient {
            GradientStop {
                position: 0
                color: surface.tinted ? Qt.rgba(surface.tint.r, surface.tint.g, surface.tint.b, 0.16)
                                      : Qt.rgba(1, 1, 1, 0.05)
            }
            GradientStop { position: 1; color: "transparent" }
        }
    }
    Rectangle {
        anchors.fill: parent
        radius: surface.radius
        color: "transparent"
        border.width: 0.5
        border.color: Qt.rgba(1, 1, 1, 0.08)
    }
}
