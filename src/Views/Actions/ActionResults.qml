pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Halvane

// What a finished job made: the extracted text (already on the clipboard) or the result files,
// to drag out, open, show in the file manager, copy or put on the shelf.
Item {
    id: results
    property color tint: "white"
    readonly property color muted: Qt.rgba(1, 1, 1, 0.55)

    ColumnLayout {
        anchors.fill: parent
        visible: FileActions.hasText
        spacing: 6
        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            radius: 10
            color: Qt.rgba(1, 1, 1, 0.06)
            ScrollView {
                anchors.fill: parent
                anchors.margins: 9
                TextArea {
                    objectName: "resultText"
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.Wrap
                    color: "white"
                    font.pixelSize: 12
                    padding: 0
                    background: null
                    text: FileActions.text.length > 0 ? FileActions.text : "No text found."
                }
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            SymbolImage {
                name: "checkmark.circle.fill"
                tint: "#30D158"
                size: 11
            }
            Text {
                text: "Copied to clipboard"
                color: "#30D158"
                font.pixelSize: 11
                font.weight: Font.Medium
            }
            Text {
                objectName: "wordCount"
                text: "· " + FileActionViews.wordCount(FileActions.text) + " words"
                color: results.muted
                font.pixelSize: 11
            }
            Item { Layout.fillWidth: true }
            PillButton {
                title: "Save to Later"
                tint: Qt.rgba(1, 1, 1, 0.1)
                onClicked: {
                    FileActions.addTextToLater()
                    FileActions.close()
                }
            }
            PillButton {
                title: "Done"
                tint: Qt.rgba(1, 1, 1, 0.18)
                onClicked: FileActions.close()
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        visible: !FileActions.hasText
        spacing: 8
        ListView {
            Layout.fillWidth: true
            // The thumbnail with its name and size lines, below the badge's overhang.
            Layout.preferredHeight: 82
            orientation: ListView.Horizontal
            spacing: 8
            clip: true
            model: FileActions.results
            delegate: Item {
                id: result
                required property string modelData
                width: thumb.width
                height: 82
                FileThumb {
                    id: thumb
                    y: 4
                    path: result.modelData
                    showSize: true
                }
                DragHandler {
                    id: drag
                    target: null
                    // The drag runs from FileDrag, outside this row, which goes if the notch
                    // closes meanwhile.
                    onActiveChanged: if (active) thumb.grabToImage(function(image) {
                        if (drag.active)
                            FileDrag.start([result.modelData], image.image)
                    })
                }
                TapHandler {
                    onDoubleTapped: FileActionViews.open(result.modelData)
                }
                PanelToolTip {
                    text: "Drag into any app · double-click to open"
                    delay: 600
                }
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 6
            SymbolImage {
                name: "checkmark.circle.fill"
                tint: "#30D158"
                size: 12
            }
            Text {
                objectName: "readyText"
                Layout.fillWidth: true
                text: FileActionViews.ready(FileActions.results.length, FileActions.note)
                color: Qt.rgba(1, 1, 1, 0.8)
                font.pointSize: 8.625 // 11.5 px
                elide: Text.ElideRight
            }
            PillButton {
                title: "Show in Files"
                tint: Qt.rgba(1, 1, 1, 0.1)
                onClicked: FileActions.reveal()
            }
            PillButton {
                title: "Copy"
                tint: Qt.rgba(1, 1, 1, 0.1)
                onClicked: FileActions.copyFiles()
            }
            PillButton {
                title: "Shelf"
                tint: Qt.rgba(1, 1, 1, 0.1)
                onClicked: FileActions.shelve()
            }
            PillButton {
                objectName: "doneButton"
                title: "Done"
                tint: Qt.rgba(results.tint.r, results.tint.g, results.tint.b, 0.85)
                fg: "black"
                onClicked: FileActions.close()
            }
        }
    }
}
