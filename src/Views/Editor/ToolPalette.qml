import QtQuick
import QtQuick.Controls.Basic
import Halvane

// The floating bar over the preview: the tools in their groups, the palette colours and the
// stroke width menu. Colour and width also go to the selected mark. Where one row would be
// wider than `maximumWidth` (a narrow window), the colours go under the tools.
Rectangle {
    id: palette
    objectName: "toolPalette"
    property real maximumWidth: Infinity
    readonly property bool wrapped: tools.implicitWidth + colours.implicitWidth + rows.spacing + 16 > maximumWidth
    width: rows.implicitWidth + 16
    height: rows.implicitHeight + 10
    radius: Math.min(height / 2, 19)
    color: Qt.rgba(0.17, 0.17, 0.19, 0.94)
    border.color: Qt.rgba(1, 1, 1, 0.08)
    border.width: 0.5

    Grid {
        id: rows
        anchors.centerIn: parent
        columns: palette.wrapped ? 1 : 2
        spacing: 4
        horizontalItemAlignment: Grid.AlignHCenter
        verticalItemAlignment: Grid.AlignVCenter

        Row {
            id: tools
            spacing: 4
            Repeater {
                model: EditorControls.tools
                Row {
                    id: toolCell
                    required property editorTool modelData
                    spacing: 4
                    Rectangle {
                        visible: toolCell.modelData.groupStart
                        anchors.verticalCenter: parent.verticalCenter
                        width: 1
                        height: 18
                        color: Qt.rgba(1, 1, 1, 0.15)
                    }
                    Rectangle {
                        id: toolButton
                        objectName: "tool_" + toolCell.modelData.name
                        readonly property bool current: ShotDocument.tool === toolCell.modelData.tool
                        width: 30
                        height: 28
                        radius: 7
                        color: current ? "#0a84ff" : (toolArea.hovered ? Qt.rgba(1, 1, 1, 0.08) : "transparent")
                        Behavior on color { ColorAnimation { duration: 150 } }
                        SymbolImage {
                            anchors.centerIn: parent
                            name: toolCell.modelData.symbol
                            tint: "white"
                            size: 14
                        }
                        KeyTap {
                            id: toolArea
                            onClicked: EditorControls.pickTool(toolCell.modelData.tool)
                        }
                        PanelToolTip {
                            text: toolCell.modelData.help
                            delay: 600
                        }
                    }
                }
            }
        }

        Row {
            id: colours
            spacing: 4
            // Kept in the row's width while hidden, so that wrapping doesn't change what decides it.
            Rectangle {
                opacity: palette.wrapped ? 0 : 1
                anchors.verticalCenter: parent.verticalCenter
                width: 1
                height: 18
                color: Qt.rgba(1, 1, 1, 0.15)
            }
            Repeater {
                model: EditorControls.palette
                Rectangle {
                    id: colourButton
                    required property color modelData
                    readonly property bool selected: Qt.colorEqual(ShotDocument.color, modelData)
                    anchors.verticalCenter: parent.verticalCenter
                    width: 26
                    height: 26
                    radius: 13
                    color: "transparent"
                    border.width: 2
                    border.color: selected ? "#0a84ff" : "transparent"
                    Rectangle {
                        anchors.centerIn: parent
                        width: 16
                        height: 16
                        radius: 8
                        color: colourButton.modelData
                        border.color: Qt.rgba(1, 1, 1, 0.2)
                        border.width: 0.5
                    }
                    KeyTap {
                        onClicked: EditorControls.pickColor(colourButton.modelData)
                    }
                }
            }
            Item {
                objectName: "strokeWidth"
                anchors.verticalCenter: parent.verticalCenter
                width: 26
                height: 26
                SymbolImage {
                    anchors.centerIn: parent
                    name: "lineweight"
                    size: 12
                }
                KeyTap {
                    onClicked: widthMenu.popup()
                }
                PanelToolTip {
                    text: "Stroke width"
                    delay: 600
                }
                Menu {
                    id: widthMenu
                    Repeater {
                        model: EditorControls.widths
                        MenuItem {
                            required property real modelData
                            text: (ShotDocument.strokeWidth === modelData ? "✓ " : "") + EditorControls.widthLabel(modelData)
                            onTriggered: EditorControls.pickWidth(modelData)
                        }
                    }
                }
            }
        }
    }
}
