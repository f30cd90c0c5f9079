pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Halvane

// Asks for the secrets the built widget declares but has no value for, and stores them in the
// keyring (trimmed, empty fields skipped). Return in any field saves them all.
Item {
    id: prompt
    required property var names
    property var values: ({})
    property string error: ""
    signal saved()
    signal clearFields() // every field empties itself

    implicitHeight: row.implicitHeight + 14

    function save() {
        WidgetBuilder.saveSecrets(names, values)
    }

    Connections {
        target: WidgetBuilder
        function onSecretsSaved(ok: bool) {
            if (!ok) {
                prompt.error = "Couldn't save"
                return
            }
            prompt.values = ({})
            prompt.clearFields()
            prompt.saved()
        }
    }

    NotchSurface {
        anchors.fill: parent
        radius: 12
        tint: "#FFCC00"
    }
    PanelToolTip {
        text: "Stored in your login keyring, like `brask secret set`. The widget gets it as an environment variable."
        delay: 800
    }

    Row {
        id: row
        x: 10
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width - 20
        spacing: 8
        SymbolImage {
            anchors.verticalCenter: parent.verticalCenter
            name: "key.fill"
            size: 11
            tint: "#FFCC00"
        }
        Repeater {
            id: fields
            model: prompt.names
            delegate: Rectangle {
                id: field
                required property string modelData
                Connections {
                    target: prompt
                    function onClearFields() { input.text = "" }
                }
                anchors.verticalCenter: parent.verticalCenter
                width: (row.width - 19 - save.width - row.spacing * (prompt.names.length + 1)) / Math.max(1, prompt.names.length)
                height: input.implicitHeight + 10
                radius: 8
                color: Qt.rgba(1, 1, 1, 0.07)
                TextInput {
                    id: input
                    objectName: "secretInput"
                    // Tab goes from one key's field to the next.
                    activeFocusOnTab: true
                    anchors.fill: parent
                    anchors.leftMargin: 8
                    anchors.rightMargin: 8
                    verticalAlignment: TextInput.AlignVCenter
                    echoMode: TextInput.Password
                    color: "white"
                    font.pixelSize: 12
                    font.family: "monospace"
                    clip: true
                    onTextChanged: {
                        var v = Object.assign({}, prompt.values)
                        v[field.modelData] = text
                        prompt.values = v
                    }
                    onAccepted: prompt.save()
                    Text {
                        anchors.fill: parent
                        verticalAlignment: Text.AlignVCenter
                        visible: !input.text.length
                        text: field.modelData
                        color: Qt.rgba(1, 1, 1, 0.35)
                        font: input.font
                        elide: Text.ElideRight
                    }
                }
            }
        }
        PillButton {
            id: save
            anchors.verticalCenter: parent.verticalCenter
            title: prompt.error.length ? prompt.error : "Save to keyring"
            tint: Qt.rgba(1, 0.8, 0, 0.85)
            fg: "black"
            onClicked: prompt.save()
        }
    }
}
