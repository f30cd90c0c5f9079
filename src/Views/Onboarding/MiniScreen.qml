import QtQuick
import QtQuick.Shapes
import Halvane

// A small drawn desktop: a diagonal wallpaper gradient, a menu bar with neutral content, and the
// page's demonstration on top. The screen's outline is a rounded rectangle of radius 14.
Item {
    id: screen
    // Two to five colours, from the top-left corner to the bottom-right one.
    property var wallpaper: [Qt.rgba(0.16, 0.12, 0.36, 1), Qt.rgba(0.55, 0.22, 0.48, 1), Qt.rgba(0.95, 0.52, 0.38, 1)]
    default property alias content: stage.data

    readonly property int count: Math.max(1, Math.min(5, wallpaper.length))
    function stopColor(i: int): color { return wallpaper[Math.min(i, count - 1)] }
    function stopAt(i: int): real { return count < 2 ? 0 : Math.min(1, i / (count - 1)) }
    function outline(w: real, h: real, r: real): string {
        return "M " + r + " 0 L " + (w - r) + " 0 Q " + w + " 0 " + w + " " + r
            + " L " + w + " " + (h - r) + " Q " + w + " " + h + " " + (w - r) + " " + h
            + " L " + r + " " + h + " Q 0 " + h + " 0 " + (h - r)
            + " L 0 " + r + " Q 0 0 " + r + " 0 Z"
    }

    // The shadow under the screen; cosmetic.
    Rectangle {
        x: 0
        y: 10
        width: screen.width
        height: screen.height
        radius: 14
        color: Qt.rgba(0, 0, 0, 0.25)
    }
    Shape {
        anchors.fill: parent
        // The wallpaper stays still while the demonstration moves over it; off-screen renders
        // (software scene graph) draw no layer.
        layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software
        ShapePath {
            strokeWidth: 1
            strokeColor: Qt.rgba(1, 1, 1, 0.14)
            fillGradient: LinearGradient {
                x1: 0; y1: 0
                x2: screen.width; y2: screen.height
                GradientStop { position: screen.stopAt(0); color: screen.stopColor(0) }
                GradientStop { position: screen.stopAt(1); color: screen.stopColor(1) }
                GradientStop { position: screen.stopAt(2); color: screen.stopColor(2) }
                GradientStop { position: screen.stopAt(3); color: screen.stopColor(3) }
                GradientStop { position: screen.stopAt(4); color: screen.stopColor(4) }
            }
            PathSvg { path: screen.outline(screen.width, screen.height, 14) }
        }
    }
    // The menu bar, its top corners following the screen's.
    Item {
        width: screen.width
        height: 22
        clip: true
        Rectangle {
            width: parent.width
            height: 40
            radius: 14
            color: Qt.rgba(0, 0, 0, 0.18)
        }
        Row {
            x: 12
            height: 22
            spacing: 10
            SymbolImage { anchors.verticalCenter: parent.verticalCenter; name: "circle.grid.2x2.fill"; size: 9; tint: Qt.rgba(1, 1, 1, 0.85) }
            Text { anchors.verticalCenter: parent.verticalCenter; text: "Files"; color: Qt.rgba(1, 1, 1, 0.85); font.pixelSize: 9; font.bold: true }
            Text { anchors.verticalCenter: parent.verticalCenter; text: "File   Edit   View"; color: Qt.rgba(1, 1, 1, 0.85); font.pixelSize: 9 }
        }
        Row {
            anchors.right: parent.right
            anchors.rightMargin: 12
            height: 22
            spacing: 10
            SymbolImage { anchors.verticalCenter: parent.verticalCenter; name: "wifi"; size: 8.5; tint: Qt.rgba(1, 1, 1, 0.85) }
            SymbolImage { anchors.verticalCenter: parent.verticalCenter; name: "battery.75percent"; size: 9; tint: Qt.rgba(1, 1, 1, 0.85) }
            Text { anchors.verticalCenter: parent.verticalCenter; text: "9:41"; color: Qt.rgba(1, 1, 1, 0.85); font.pixelSize: 9; font.weight: Font.Medium }
        }
    }
    Item {
        id: stage
        anchors.fill: parent
    }
}
