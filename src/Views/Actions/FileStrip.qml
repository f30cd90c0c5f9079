pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Halvane

// The job's files in order, each with its thumbnail. For the two actions whose output follows
// the order (Make PDF, Merge) each file has its number and, with two or more files, arrows to
// move it; every file can be taken off the list from its menu.
ListView {
    id: strip
    required property string action
    readonly property bool ordered: FileActionViews.ordered(action)
    orientation: ListView.Horizontal
    spacing: 8
    height: 62
    clip: true
    interactive: contentWidth > width
    model: FileActions.jobFiles

    delegate: Item {
        id: cell
        required property string modelData
        required property int index
        width: thumb.width
        height: strip.height
        FileThumb {
            id: thumb
            y: 5
            path: cell.modelData
            badge: strip.ordered ? String(cell.index + 1) : ""
        }
        Row {
            visible: strip.ordered && strip.count >= 2
            anchors.horizontalCenter: parent.horizontalCenter
            y: thumb.y + 40 - height - 3
            spacing: 2
            MiniButton {
                objectName: "earlier"
                symbol: "chevron.left"
                opacity: cell.index === 0 ? 0.3 : 1
                onClicked: FileActions.move(cell.index, -1)
            }
            MiniButton {
                objectName: "later"
                symbol: "chevron.right"
                opacity: cell.index === strip.count - 1 ? 0.3 : 1
                onClicked: FileActions.move(cell.index, 1)
            }
        }
        TapHandler {
            acceptedButtons: Qt.RightButton
            onTapped: menu.popup()
        }
        NotchMenu {
            id: menu
            NotchMenuItem {
                visible: strip.ordered
                height: visible ? implicitHeight : 0
                text: "Move earlier"
                enabled: cell.index > 0
                onTriggered: FileActions.move(cell.index, -1)
            }
            NotchMenuItem {
                visible: strip.ordered
                height: visible ? implicitHeight : 0
                text: "Move later"
                enabled: cell.index < strip.count - 1
                onTriggered: FileActions.move(cell.index, 1)
            }
            NotchMenuItem {
                text: "Remove from list"
                onTriggered: FileActions.remove(cell.modelData)
            }
        }
    }
}
