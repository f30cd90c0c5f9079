pragma ComponentBehavior: Bound


import QtQuick
import QtQuick.Controls
import QtQuick.Shapes
import Halvane

// The Shelf tab: the files parked on the notch as tiles to drag out, open, reveal or hand to a
// file action; empty, it is the place to drop them (blue while a drag is over the notch).
Item {
    id: view
    property bool targeted: false
    readonly property color muted: Qt.rgba(1, 1, 1, 0.55)
    readonly property color blue: "#0a84ff"

    ShelfTabModel {
        id: shelfModel
        store: ShelfStore
        actions: FileActions
    }

    // Empty: a dashed drop zone.
    Item {
        id: dropZone
        objectName: "shelfDropZone"
        anchors.fill: parent
        visible: shelfModel.paths.length === 0

        Rectangle {
            anchors.fill: parent
            radius: 16
            color: view.targeted ? Qt.rgba(view.blue.r, view.blue.g, view.blue.b, 0.08) : "transparent"
        }
        Shape {
            id: dashes
            objectName: "shelfDashes"
            anchors.fill: parent
            readonly property color stroke: view.targeted ? view.blue : Qt.rgba(1, 1, 1, 0.25)
            ShapePath {
                strokeColor: dashes.stroke
                strokeWidth: 1.5
                fillColor: "transparent"
                strokeStyle: ShapePath.DashLine
                dashPattern: [6 / 1.5, 5 / 1.5]
                startX: 16.75; startY: 0.75
                PathLine { x: dropZone.width - 16.75; y: 0.75 }
                PathArc { x: dropZone.width - 0.75; y: 16.75; radiusX: 16; radiusY: 16 }
                PathLine { x: dropZone.width - 0.75; y: dropZone.height - 16.75 }
                PathArc { x: dropZone.width - 16.75; y: dropZone.height - 0.75; radiusX: 16; radiusY: 16 }
                PathLine { x: 16.75; y: dropZone.height - 0.75 }
                PathArc { x: 0.75; y: dropZone.height - 16.75; radiusX: 16; radiusY: 16 }
                PathLine { x: 0.75; y: 16.75 }
                PathArc { x: 16.75; y: 0.75; radiusX: 16; radiusY: 16 }
            }
        }
        Column {
            anchors.centerIn: parent
            spacing: 6
            opacity: view.targeted ? 1 : 0.7
            SymbolImage {
                anchors.horizontalCenter: parent.horizontalCenter
                name: "tray.and.arrow.down"
                size: 26
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Drop files on the notch to hold them here"
                color: "white"
                font.pixelSize: 13
                font.weight: Font.Medium
            }
            Text {
                objectName: "shelfEmptyDetail"
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Drag them out to any app."
                color: view.muted
                font.pixelSize: 11
            }
        }
    }

    // With files: the header and the grid of tiles.
    Rectangle {
        anchors.fill: parent
        visible: shelfModel.paths.length > 0
        radius: 16
        color: view.targeted ? Qt.rgba(view.blue.r, view.blue.g, view.blue.b, 0.08) : "transparent"

        Column {
            id: shelfColumn
            anchors.fill: parent
            anchors.leftMargin: 6
            anchors.rightMargin: 6
            spacing: 8

            Item {
                id: header
                width: parent.width
                height: 26
                Text {
                    objectName: "shelfHeader"
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    text: shelfModel.header
                    color: view.muted
                    font.pixelSize: 11
                }
                Row {
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 6
                    Rectangle {
                        id: actionsButton
                        objectName: "shelfActions"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: shelfModel.allActions.length > 0
                        width: actionsLabel.implicitWidth + 20
                        height: actionsLabel.implicitHeight + 10
                        radius: height / 2
                        color: Qt.rgba(1, 1, 1, 0.14)
                        Row {
                            id: actionsLabel
                            anchors.centerIn: parent
                            spacing: 4
                            SymbolImage { anchors.verticalCenter: parent.verticalCenter; name: "wand.and.stars"; size: 11.5 }
                            Text { text: "Actions"; color: "white"; font.pixelSize: 12; font.weight: Font.DemiBold }
                        }
                        TapHandler { onTapped: actionsMenu.popup() }
                        PanelToolTip { text: "Do something with all of these" }
                        NotchMenu {
                            id: actionsMenu
                            // Items of the menu itself, which closes as one is picked.
                            Instantiator {
                                model: shelfModel.allActions
                                delegate: NotchMenuItem {
                                    id: allItem
                                    required property string modelData
                                    text: FileActionViews.title(allItem.modelData)
                                    icon.name: FileActionViews.symbol(allItem.modelData)
                                    onTriggered: shelfModel.run(allItem.modelData)
                                }
                                onObjectAdded: (index, object) => actionsMenu.insertItem(index, object)
                                onObjectRemoved: (index, object) => actionsMenu.removeItem(object)
                            }
                        }
                    }
                    PillButton {
                        objectName: "shelfClear"
                        anchors.verticalCenter: parent.verticalCenter
                        title: "Clear"
                        tint: Qt.rgba(1, 1, 1, 0.14)
                        fg: "white"
                        onClicked: shelfModel.clear()
                    }
                }
            }

            GridView {
                id: grid
                objectName: "shelfGrid"
                width: parent.width
                height: parent.height - header.height - shelfColumn.spacing
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                // Columns at least 88 wide, sharing what is left; 8 between rows and columns.
                readonly property int columns: Math.max(1, Math.floor((width + 8) / 96))
                cellWidth: width / columns
                cellHeight: 92
                model: shelfModel.paths
                delegate: Item {
                    id: cell
                    required property string modelData
                    width: grid.cellWidth
                    height: grid.cellHeight
                    ShelfTile {
                        anchors.horizontalCenter: parent.horizontalCenter
                        path: cell.modelData
                        shelf: shelfModel
                    }
                }
            }
        }
    }
}
