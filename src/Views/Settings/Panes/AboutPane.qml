pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Halvane

// The About page: which Halvane runs (and a way to quit it), how its updates arrive, the two ways
// into the feedback form, and where it keeps its files. It keeps no state and writes no setting.
ColumnLayout {
    id: pane
    required property SettingsController controller
    spacing: 22

    AboutPaneModel { id: about }

    SettingsCard {
        Item {
            Layout.fillWidth: true
            implicitHeight: identity.implicitHeight + 26
            RowLayout {
                id: identity
                anchors.fill: parent
                anchors.margins: 13
                spacing: 14
                Image {
                    Layout.preferredWidth: 56
                    Layout.maximumWidth: 56
                    Layout.preferredHeight: 56
                    source: "qrc:/app/io.halvane.Halvane.svg"
                    sourceSize.width: 112
                    sourceSize.height: 112
                    fillMode: Image.PreserveAspectFit
                }
                ColumnLayout {
                    spacing: 3
                    Text {
                        text: "Halvane"
                        textFormat: Text.PlainText
                        color: SettingsColor.text
                        font.pixelSize: 15
                        font.weight: Font.DemiBold
                    }
                    Text {
                        objectName: "version"
                        text: about.version
                        textFormat: Text.PlainText
                        color: SettingsColor.secondary
                        font.pixelSize: 12
                    }
                    Text {
                        text: "The notch, built by your coding agent."
                        textFormat: Text.PlainText
                        color: SettingsColor.secondary
                        font.pixelSize: 12
                    }
                }
                Item { Layout.fillWidth: true }
                Button {
                    text: "Quit Halvane"
                    onClicked: about.quit()
                }
            }
        }
    }

    SettingsGroup {
        label: "Updates"
        SettingsRow {
            title: about.updatesTitle
            subtitle: about.updatesSubtitle
            textFormat: Text.PlainText
        }
    }

    SettingsGroup {
        label: "Help us improve"
        SettingsRow {
            title: "Send feedback"
            subtitle: "Ideas, things you love, things that annoy you"
            Button {
                text: "Send Feedback…"
                onClicked: FeedbackState.requestOpen(false)
            }
        }
        SettingsDivider { }
        SettingsRow {
            title: "Report a bug"
            subtitle: "Attaches app and system details so we can reproduce it"
            Button {
                text: "Report a Bug…"
                onClicked: FeedbackState.requestOpen(true)
            }
        }
    }

    SettingsGroup {
        label: "Files"
        Repeater {
            model: about.files
            delegate: ColumnLayout {
                id: fileRow
                required property aboutFileRow modelData
                required property int index
                Layout.fillWidth: true
                spacing: 0
                SettingsDivider { visible: fileRow.index > 0 }
                SettingsRow {
                    objectName: "file-" + fileRow.modelData.title
                    title: fileRow.modelData.title
                    subtitle: fileRow.modelData.subtitle
                    textFormat: Text.PlainText
                    Button {
                        text: "Show"
                        onClicked: about.reveal(fileRow.modelData.path)
                    }
                }
            }
        }
    }
}
