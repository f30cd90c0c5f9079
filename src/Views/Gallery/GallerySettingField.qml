pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Halvane

// One setting of a gallery entry: its caption over a menu of its options, or over a text field.
Column {
    id: setting
    required property galleryParam param
    property string value
    signal edited(string value)
    signal submitted()
    readonly property bool hasOptions: param.hasOptions

    spacing: 4

    Text {
        text: setting.param.label
        color: Qt.rgba(1, 1, 1, 0.55)
        font.pixelSize: 11
        font.weight: Font.DemiBold
    }

    Rectangle {
        width: setting.width
        height: 28
        radius: 9
        color: Qt.rgba(1, 1, 1, 0.08)

        // Options: a menu whose face shows the current choice.
        Item {
            visible: setting.hasOptions
            anchors.fill: parent
            Text {
                x: 9
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 30
                text: setting.value.length ? setting.value : setting.param.value
                color: "white"
                font.pixelSize: 13
                elide: Text.ElideRight
            }
            SymbolImage {
                anchors.right: parent.right
                anchors.rightMargin: 9
                anchors.verticalCenter: parent.verticalCenter
                name: "chevron.up.chevron.down"
                size: 9
                tint: "white"
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: menu.popup(0, parent.height + 2)
            }
            NotchMenu {
                id: menu
                Instantiator {
                    model: setting.hasOptions ? setting.param.options : []
                    delegate: NotchMenuItem {
                        id: option
                        required property string modelData
                        // The current choice ticked, as the notch's other menus tick theirs.
                        text: (option.modelData === (setting.value.length ? setting.value : setting.param.value) ? "✓ " : "")
                              + option.modelData
                        onTriggered: setting.edited(option.modelData)
                    }
                    onObjectAdded: (index, object) => menu.insertItem(index, object)
                    onObjectRemoved: (index, object) => menu.removeItem(object)
                }
            }
        }

        TextInput {
            id: input
            visible: !setting.hasOptions
            anchors.fill: parent
            anchors.leftMargin: 9
            anchors.rightMargin: 9
            verticalAlignment: TextInput.AlignVCenter
            text: setting.value
            color: "white"
            selectByMouse: true
            font.pixelSize: 13
            clip: true
            onTextEdited: setting.edited(text)
            onAccepted: setting.submitted()
            Text {
                anchors.fill: parent
                verticalAlignment: Text.AlignVCenter
                visible: !input.text.length
                text: setting.param.placeholder
                color: Qt.rgba(1, 1, 1, 0.35)
                font: input.font
                elide: Text.ElideRight
            }
        }
    }
}
