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
