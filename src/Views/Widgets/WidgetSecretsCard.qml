pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Halvane

// The yellow card that asks for a widget's missing secrets. Values go straight to the keyring
// (in the background) and are never shown again; a failed save keeps what was typed.
NotchSurface {
    id: card
    required property CustomWidget widget   // the CustomWidget
    required property list<string> missing // the names to ask for, in the manifest's order
    property var values: ({})      // typed text by name
    property bool failed: false
    property int saveRequest: 0 // the save this card waits on (0: none); another card's answer isn't its own
    readonly property bool saving: saveRequest !== 0
    signal saved()
    signal clearFields() // every field empties itself

    implicitHeight: column.implicitHeight + 20
    radius: 14
    tint: tones.yellow

    WidgetTones { id: tones }

    function save() {
        if (!saving)
            saveRequest = WidgetTabs.saveSecrets(missing, values)
    }

    Connections {
        target: WidgetTabs
        function onSecretsSaved(request: int, ok: bool) {
            if (request !== card.saveRequest)
                return
            card.saveRequest = 0
            card.failed = !ok
            if (!ok)
                return
            card.values = ({})
            card.clearFields()
            card.saved()
        }
    }

    Column {
        id: column
        x: 10
        y: 10
        width: card.width - 20
        spacing: 8

        Item {
            width: parent.width
            height: heading.implicitHeight
            SymbolImage {
                id: keyIcon
                anchors.verticalCenter: parent.verticalCenter
                name: "key.fill"
                tint: tones.yellow
                size: 12
            }
            Text {
                id: heading
                objectName: "secretsHeading"
                anchors.left: keyIcon.right
                anchors.leftMargin: 6
                anchors.right: note.left
                anchors.rightMargin: 6
                text: (card.widget ? card.widget.title : "") + " needs " + (card.missing.length === 1 ? "a key" : card.missing.length + " keys")
                color: "white"
                font.pointSize: 9.375 // 12.5 px
                font.weight: Font.DemiBold
                elide: Text.ElideRight
            }
            Text {
                id: note
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: "Saved to your keyring"
                color: tones.muted
                font.pointSize: 7.875 // 10.5 px
            }
        }

        Row {
            id: inputs
            width: parent.width
            spacing: 8
            readonly property real fieldWidth: (width - saveButton.width - spacing * card.missing.length) / Math.max(1, card.missing.length)

            Repeater {
                id: fields
                model: card.missing
                Rectangle {
                    id: field
                    required property string modelData
                    Connections {
                        target: card
                        function onClearFields() { input.text = "" }
                    }
                    width: inputs.fieldWidth
                    height: input.implicitHeight + 10
                    radius: 8
                    color: Qt.rgba(1, 1, 1, 0.08)
                    TextInput {
                        id: input
                        objectName: "secretField"
                        x: 8
                        width: parent.width - 16
                        anchors.verticalCenter: parent.verticalCenter
                        color: "white"
                        font.pointSize: 9 // 12 px
                        clip: true
                        echoMode: WidgetTabs.secretIsPlain(field.modelData) ? TextInput.Normal : TextInput.Password
                        selectByMouse: true
                        onTextEdited: {
                            var next = Object.assign({}, card.values)
                            next[field.modelData] = text
                            card.values = next
                        }
                        onAccepted: card.save()
                        Text {
                            visible: input.text.length === 0
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width
                            text: WidgetTabs.secretLabel(field.modelData, card.widget.widgetId)
                            color: Qt.rgba(1, 1, 1, 0.35)
                            font.pointSize: 9 // 12 px
                            elide: Text.ElideRight
                        }
                    }
                    PanelToolTip {
                        text: field.modelData
                        delay: 700
                    }
                }
            }

            PillButton {
                id: saveButton
                objectName: "saveSecrets"
                anchors.verticalCenter: parent.verticalCenter
                title: card.failed ? "Couldn't save" : "Save"
                tint: Qt.rgba(tones.yellow.r, tones.yellow.g, tones.yellow.b, 0.9)
                fg: "black"
                onClicked: card.save()
            }
        }
    }
}
