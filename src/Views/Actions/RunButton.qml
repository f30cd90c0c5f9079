import QtQuick
import Halvane

// The run button of the options: the action's symbol and title and "↵" on a capsule of its tint,
// with black text on the light tints.
Pressable {
    id: button
    required property string action
    readonly property color tint: FileActionViews.tint(action)
    readonly property color ink: FileActionViews.darkText(action) ? "black" : "white"
    implicitWidth: capsule.width
    implicitHeight: capsule.height

    // Tab reaches the button from the fields before it: Space or Return runs it, and a ring shows
    // while the keyboard holds it. A plain item takes no click, so the press above stays the
    // pointer's.
    Item {
        objectName: "runKeys"
        anchors.fill: parent
        activeFocusOnTab: true
        Keys.onSpacePressed: button.clicked()
        Keys.onReturnPressed: button.clicked()
        Keys.onEnterPressed: button.clicked()
        Rectangle {
            objectName: "keyFocusRing"
            visible: parent.activeFocus
            x: -3
            y: -3
            width: parent.width + 6
            height: parent.height + 6
            radius: height / 2
            color: "transparent"
            border.width: 2
            border.color: "#0a84ff"
        }
    }

    Rectangle {
        id: capsule
        width: row.implicitWidth + 28
        height: row.implicitHeight + 14
        radius: height / 2
        color: button.tint
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 6
            SymbolImage {
                anchors.verticalCenter: parent.verticalCenter
                name: FileActionViews.symbol(button.action)
                tint: button.ink
                size: 11
            }
            Text {
                objectName: "runTitle"
                anchors.verticalCenter: parent.verticalCenter
                text: FileActionViews.title(button.action)
                color: button.ink
                font.pixelSize: 12
                font.weight: Font.DemiBold
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "↵"
                color: button.ink
                opacity: 0.6
                font.pointSize: 7.875 // 10.5 px
                font.bold: true
            }
        }
    }
}
