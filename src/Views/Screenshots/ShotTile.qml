import QtQuick
import QtQuick.Controls
import Halvane

// One recent screenshot: its picture (a spinner until the thumbnail is ready), "Edit" on hover,
// a blue border and dot while it is the fresh one, and its age. A click edits it, a drag gives
// the file, the context menu shows it in Files or moves it to the Trash.
Item {
    id: tile
    required property screenshotShot shot
    property bool fresh: false
    readonly property bool hover: hoverHandler.hovered
    width: 176
    height: picture.height + 5 + caption.height

    Item {
        id: picture
        objectName: "picture"
        width: 176
        height: 112
        scale: tile.hover ? 1.03 : 1
        Behavior on scale { SpringAnimation { spring: 5; damping: 0.6 } }

        Rectangle {
            id: clipper
            anchors.fill: parent
            radius: 12
            color: Qt.rgba(1, 1, 1, 0.05)
            clip: true
            Image {
                id: thumb
                anchors.fill: parent
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
                sourceSize.width: 352
                sourceSize.height: 224
                source: "image://thumb/" + encodeURIComponent(tile.shot.path)
            }
            SpinnerRing {
                objectName: "spinner"
                anchors.centerIn: parent
                visible: thumb.status !== Image.Ready
            }
            Rectangle {
                anchors.fill: parent
                visible: tile.hover
                color: Qt.rgba(0, 0, 0, 0.35)
            }
            Rectangle {
                objectName: "editLabel"
                anchors.centerIn: parent
                opacity: tile.hover ? 1 : 0
                scale: tile.hover ? 1 : 0.8
                Behavior on opacity { NumberAnimation { duration: 150 } }
                Behavior on scale { NumberAnimation { duration: 150 } }
                width: editRow.implicitWidth + 20
                height: editRow.implicitHeight + 10
                radius: height / 2
                color: Qt.rgba(1, 1, 1, 0.2)
                Row {
                    id: editRow
                    anchors.centerIn: parent
                    spacing: 5
                    SymbolImage {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "wand.and.stars"
                        size: 12
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Edit"
                        color: "white"
                        font.pointSize: 8.625
                        font.weight: Font.DemiBold
                    }
                }
            }
        }
        Rectangle {
            objectName: "border"
            anchors.fill: parent
            radius: 12
            color: "transparent"
            border.width: tile.fresh ? 2 : 0.5
            border.color: tile.fresh ? "#0a84ff" : Qt.rgba(1, 1, 1, tile.hover ? 0.25 : 0.1)
        }
    }

    Row {
        id: caption
        anchors.top: picture.bottom
        anchors.topMargin: 5
        leftPadding: 2
        spacing: 4
        Rectangle {
            objectName: "freshDot"
            visible: tile.fresh
            anchors.verticalCenter: parent.verticalCenter
            width: 6
            height: 6
            radius: 3
            color: "#0a84ff"
        }
        Text {
            objectName: "age"
            text: tile.fresh ? "Just now" : ScreenshotsTab.age(tile.shot.date, false)
            textFormat: Text.PlainText
            color: Qt.rgba(1, 1, 1, 0.5)
            font.pointSize: 7.875
        }
    }

    HoverHandler {
        id: hoverHandler
    }
    // The drag runs from FileDrag, outside this tile, which goes if the notch closes meanwhile.
    DragHandler {
        id: dragHandler
        target: null
        onActiveChanged: if (active) FileDrag.start([tile.shot.path])
    }
    TapHandler {
        acceptedButtons: Qt.LeftButton
        onTapped: ScreenshotsTab.openEditor(tile.shot.path)
    }
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: menu.popup()
    }
    PanelToolTip {
        text: tile.shot.name
        textFormat: Text.PlainText
        delay: 600
    }
    NotchMenu {
        id: menu
        NotchMenuItem {
            text: "Edit"
            onTriggered: ScreenshotsTab.openEditor(tile.shot.path)
        }
        NotchMenuItem {
            text: "Show in Files"
            onTriggered: ScreenshotsTab.reveal(tile.shot.path)
        }
        MenuSeparator {}
        NotchMenuItem {
            text: "Move to Trash"
            onTriggered: ScreenshotStore.trash(tile.shot.path)
        }
    }
}
