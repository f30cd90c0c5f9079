import QtQuick
import QtQuick.Layouts
import Halvane

// The file actions that fit the files dragged over the open notch, one drop tile each, under a
// heading that says what is being dragged. Up to four tiles share one row; five or more make two
// rows, the first one full.
Rectangle {
    id: grid
    property list<string> actions
    property string summary
    color: "black"

    ColumnLayout {
        anchors.fill: parent
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 4
            Layout.rightMargin: 4
            spacing: 6
            SymbolImage {
                name: "arrow.down.circle.fill"
                tint: "#0A84FF"
                size: 14
            }
            Text {
                text: grid.summary
                color: "white"
                font.pixelSize: 12
                font.weight: Font.DemiBold
            }
            Text {
                text: "· drop on what you want"
                color: Qt.rgba(1, 1, 1, 0.55)
                font.pointSize: 8.625 // 11.5 px
            }
            Item { Layout.fillWidth: true }
        }

        GridLayout {
            id: tiles
            objectName: "tiles"
            Layout.fillWidth: true
            Layout.fillHeight: true
            columns: FileActionViews.columns(grid.actions.length)
            rowSpacing: 8
            columnSpacing: 8

            Repeater {
                model: grid.actions
                DropTile {
                    required property string modelData
                    action: modelData
                    lit: DropTarget.hovering === modelData
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.minimumWidth: 10
                    Layout.minimumHeight: 64
                    Layout.preferredWidth: 10
                }
            }
        }
    }
}
