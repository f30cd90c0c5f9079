import QtQuick
import QtQuick.Shapes
import Halvane

// One action of the drop grid, a drop target of its own: the drag over it names its action as
// the hovered one, a drop on it hands its action to the owner. It draws lit by `lit` (the
// owner's hovered action), never by its own drag state, so the owner can light or clear it.
Item {
    id: tile
    required property string action
    property bool lit: false

    readonly property color tint: FileActionViews.tint(action)
    readonly property bool white: FileActionViews.whiteTint(action)

    implicitHeight: 64
    scale: lit ? 1.04 : 1
    Behavior on scale { SpringAnimation { spring: 6; damping: 0.5; epsilon: 0.001 } }

    Rectangle {
        id: face
        anchors.fill: parent
        radius: 14
        color: tile.lit ? Qt.rgba(tile.tint.r, tile.tint.g, tile.tint.b, tile.white ? 0.12 : 0.2) : Qt.rgba(1, 1, 1, 0.05)
        border.width: tile.lit ? 2 : 0
        border.color: Qt.rgba(tile.tint.r, tile.tint.g, tile.tint.b, 0.9)
        Behavior on color { ColorAnimation { duration: 160 } }
    }
    // The dashed edge of a tile that isn't lit (6 on, 4 off).
    Shape {
        anchors.fill: parent
        visible: !tile.lit
        ShapePath {
            strokeColor: Qt.rgba(1, 1, 1, 0.2)
            strokeWidth: 1
            strokeStyle: ShapePath.DashLine
            dashPattern: [6, 4]
            fillColor: "transparent"
            capStyle: ShapePath.FlatCap
            joinStyle: ShapePath.MiterJoin
            startX: 14.5; startY: 0.5
            PathLine { x: tile.width - 14.5; y: 0.5 }
            PathArc { x: tile.width - 0.5; y: 14.5; radiusX: 14; radiusY: 14 }
            PathLine { x: tile.width - 0.5; y: tile.height - 14.5 }
            PathArc { x: tile.width - 14.5; y: tile.height - 0.5; radiusX: 14; radiusY: 14 }
            PathLine { x: 14.5; y: tile.height - 0.5 }
            PathArc { x: 0.5; y: tile.height - 14.5; radiusX: 14; radiusY: 14 }
            PathLine { x: 0.5; y: 14.5 }
            PathArc { x: 14.5; y: 0.5; radiusX: 14; radiusY: 14 }
        }
    }

    Column {
        anchors.centerIn: parent
        width: parent.width - 8
        spacing: 6
        SymbolImage {
            id: glyph
            anchors.horizontalCenter: parent.horizontalCenter
            name: FileActionViews.symbol(tile.action)
            size: 19
            tint: tile.lit ? tile.tint : Qt.rgba(1, 1, 1, 0.75)
            SequentialAnimation on scale {
                id: bounce
                running: false
                NumberAnimation { to: 1.2; duration: 110; easing.type: Easing.OutQuad }
                NumberAnimation { to: 1; duration: 220; easing.type: Easing.OutBack }
            }
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: FileActionViews.title(tile.action)
            color: "white"
            font.pointSize: 8.625 // 11.5 px
            font.weight: Font.DemiBold
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 9
            elide: Text.ElideRight
        }
    }
    onLitChanged: bounce.restart()

    DropArea {
        anchors.fill: parent
        keys: FileActionViews.acceptedTypes()
        onEntered: DropTarget.hovering = tile.action
        onExited: DropTarget.leaveTile(tile.action)
        onDropped: (drop) => {
            DropTarget.dropOn(tile.action)
            drop.accept(Qt.CopyAction)
        }
    }
}
