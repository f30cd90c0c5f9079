import QtQuick
import Qt5Compat.GraphicalEffects

// The soft shadow the open panel casts into the window's margin.
DropShadow {
    transparentBorder: true
    verticalOffset: 12
    radius: 24
    samples: 49
    color: Qt.rgba(0, 0, 0, 0.5)
}
