import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Halvane

// One key a widget declares: "Saved" with Replace and Remove while the keyring holds it, else an
// entry field whose Save is enabled exactly when saving would store something.
ColumnLayout {
    id: keyRow
    required property int index
    required property string title
    required property string subtitle
    required property bool plain
    required property bool isSet
    required property bool editing
    required property bool busy
    property TabsPaneModel paneModel
    readonly property bool entering: !keyRow.isSet || keyRow.editing
    Layout.fillWidth: true
    Layout.fillHeight: false
    spacing: 0

    function save() {
        if (keyRow.paneModel.canSave(field.text))
            keyRow.paneModel.saveKey(keyRow.index, field.text)
    }

    // A stored value empties the field; so does Cancel.
    onIsSetChanged: if (keyRow.isSet) field.clear()
    onEditingChanged: if (!keyRow.editing) field.clear()

    SettingsDivider { visible: keyRow.index > 0 }
    SettingsRow {
        title: keyRow.title
        subtitle: keyRow.subtitle

        SettingsStatusPill {
            visible: !keyRow.entering
            text: "Saved"
            tone: SettingsColor.Green
        }
        Button {
            visible: !keyRow.entering
            text: "Replace…"
            onClicked: keyRow.paneModel.replaceKey(keyRow.index)
        }
        Button {
            visible: !keyRow.entering
            enabled: !keyRow.busy
            text: "Remove"
            onClicked: keyRow.paneModel.removeKey(keyRow.index)
        }
        TextField {
            id: field
            visible: keyRow.entering
            width: 180
            placeholderText: keyRow.plain ? "Value" : "Paste key"
            echoMode: keyRow.plain ? TextInput.Normal : TextInput.Password
            onAccepted: keyRow.save()
        }
        Button {
            visible: keyRow.entering
            enabled: !keyRow.busy && keyRow.paneModel.canSave(field.text)
            text: "Save"
            onClicked: keyRow.save()
        }
        Button {
            visible: keyRow.entering && keyRow.editing
            text: "Cancel"
            onClicked: keyRow.paneModel.cancelKey(keyRow.index)
        }
    }
}
