pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Halvane

// One shelf file: its icon and name. It drags out as the file itself, opens on a double click,
// and its menu offers the actions that fit this file, Show in Files and Remove.
Item {
    id: tile
    required property string path
    required property ShelfTabModel shelf

    objectName: "shelfTile"
    width: 88
    height: 84
    scale: hover.hovered ? 1.03 : 1
    Behavior on scale { SpringAnimation { spring: 5; damping: 0.5 } }

    NotchSurface {
        anchors.fill: parent
        radius: 13
        tint: hover.hovered ? "white" : "transparent"
    }
    Column {
        anchors.centerIn: parent
        width: parent.width - 8
        spacing: 4
        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 40
            height: 40
            sourceSize.width: 80
            sourceSize.height: 80
            fillMode: Image.PreserveAspectFit
            source: "image://fileicon/" + encodeURIComponent(tile.path)
        }
        Text {
            objectName: "shelfTileName"
            width: parent.width
            text: tile.shelf.fileName(tile.path)
            color: "white"
            font.pixelSize: 11
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WrapAnywhere
            maximumLineCount: 2
            elide: Text.ElideMiddle
        }
    }

    // The drag itself runs from FileDrag, outside this tile: while it lasts the notch closes
    // behind a pointer that left it, and the tile goes with the notch.
    DragHandler {
        id: drag
        target: null
        onActiveChanged: if (active) tile.grabToImage(function(result) {
            if (drag.active)
                FileDrag.start([tile.path], result.image)
        })
    }
    HoverHandler { id: hover }
    TapHandler { onDoubleTapped: FileActionViews.open(tile.path) }
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: menu.popup()
    }
    PanelToolTip { text: tile.shelf.shownPath(tile.path) }

    NotchMenu {
        id: menu
        // The file's actions first, as items of the menu itself, which closes as one is picked.
        Instantiator {
            id: fileActions
            model: tile.shelf.actionsFor(tile.path)
            delegate: NotchMenuItem {
                id: actionItem
                required property string modelData
                text: FileActionViews.title(actionItem.modelData)
                icon.name: FileActionViews.symbol(actionItem.modelData)
                onTriggered: tile.shelf.run(actionItem.modelData, tile.path)
            }
            onObjectAdded: (index, object) => menu.insertItem(index, object)
            onObjectRemoved: (index, object) => menu.removeItem(object)
        }
        MenuSeparator { visible: fileActions.count > 0 }
        NotchMenuItem {
            text: "Show in Files"
            onTriggered: tile.shelf.reveal(tile.path)
        }
        NotchMenuItem {
            objectName: "shelfRemove"
            text: "Remove"
            onTriggered: tile.shelf.remove(tile.path)
        }
    }
}
