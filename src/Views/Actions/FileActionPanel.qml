import QtQuick
import QtQuick.Layouts
import Halvane

// The one file-action job: a header (the action, what its files are, close), then by phase the
// file strip with the options and the run button, the progress, the results, or the failure.
Item {
    id: panel
    readonly property string action: FileActions.jobActionRaw
    readonly property color tint: FileActionViews.tint(action)
    readonly property color muted: Qt.rgba(1, 1, 1, 0.55)
    readonly property bool inOptions: FileActions.phase === FileActions.Options
    readonly property bool running: FileActions.phase === FileActions.Running
    readonly property bool done: FileActions.phase === FileActions.Done
    readonly property bool failed: FileActions.phase === FileActions.Failed

    Shortcut {
        sequence: "Escape"
        enabled: FileActions.hasJob
        onActivated: FileActions.close()
    }
    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: FileActions.hasJob && panel.inOptions
        onActivated: FileActions.run()
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        spacing: 9
        visible: FileActions.hasJob

        // Header.
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            RowTile {
                size: 26
                tint: panel.tint
                SymbolImage {
                    name: FileActionViews.symbol(panel.action)
                    tint: panel.tint
                    size: 11.5
                }
            }
            Column {
                Layout.fillWidth: true
                spacing: 0
                Text {
                    text: FileActionViews.title(panel.action)
                    color: "white"
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                }
                Text {
                    objectName: "summary"
                    width: parent.width
                    text: FileActions.summary
                    color: panel.muted
                    font.pointSize: 7.875 // 10.5 px
                    elide: Text.ElideRight
                }
            }
            Pressable {
                objectName: "closeButton"
                implicitWidth: 22
                implicitHeight: 22
                onClicked: FileActions.close()
                Rectangle {
                    width: 22
                    height: 22
                    radius: 11
                    color: Qt.rgba(1, 1, 1, 0.09)
                    SymbolImage {
                        anchors.centerIn: parent
                        name: "xmark"
                        size: 9.5
                        tint: Qt.rgba(1, 1, 1, 0.7)
                    }
                }
            }
        }

        FileStrip {
            Layout.fillWidth: true
            visible: panel.inOptions || panel.running
            action: panel.action
        }

        ActionOptions {
            objectName: "options"
            Layout.fillWidth: true
            visible: panel.inOptions
            action: panel.inOptions ? panel.action : ""
        }

        Item {
            Layout.fillHeight: true
            visible: !panel.done
        }

        // Options: where the results go, and the run button.
        RowLayout {
            Layout.fillWidth: true
            visible: panel.inOptions
            Text {
                Layout.fillWidth: true
                text: FileActionViews.outputHint(FileActions.jobFiles)
                color: panel.muted
                font.pointSize: 7.875 // 10.5 px
                elide: Text.ElideMiddle
            }
            RunButton {
                objectName: "runButton"
                action: panel.action
                onClicked: FileActions.run()
            }
        }

        // Running.
        Column {
            Layout.fillWidth: true
            visible: panel.running
            spacing: 6
            Row {
                spacing: 6
                SpinnerRing {
                    anchors.verticalCenter: parent.verticalCenter
                    color: panel.muted
                }
                Text {
                    text: FileActionViews.working(FileActions.jobFiles)
                    color: panel.muted
                    font.pointSize: 8.625 // 11.5 px
                }
            }
            Bar {
                objectName: "progressBar"
                width: parent.width
                value: Math.max(FileActions.progress, 0.04)
                color: panel.tint
            }
        }

        // Failed.
        RowLayout {
            Layout.fillWidth: true
            visible: panel.failed
            spacing: 6
            SymbolImage {
                Layout.alignment: Qt.AlignTop
                name: "exclamationmark.triangle.fill"
                tint: "#FF9F0A"
                size: 12
            }
            Text {
                objectName: "failure"
                Layout.fillWidth: true
                text: FileActions.failure
                color: "#FF9F0A"
                font.pixelSize: 12
                font.weight: Font.Medium
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
            }
        }
        Item {
            Layout.fillHeight: true
            visible: panel.failed
        }
        RowLayout {
            Layout.fillWidth: true
            visible: panel.failed
            Item { Layout.fillWidth: true }
            PillButton {
                title: "Back"
                tint: Qt.rgba(1, 1, 1, 0.12)
                onClicked: FileActions.backToOptions()
            }
        }

        // Done.
        ActionResults {
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: panel.done
            tint: panel.tint
        }
    }
}
