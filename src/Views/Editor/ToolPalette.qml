import QtQuick
import QtQuick.Controls.Basic
import Halvane

// The floating bar over the preview: the tools in their groups, the palette colours and the
// stroke width menu. Colour and width also go to the selected mark.
Rectangle {
    id: palette
    objectName: "toolPalette"
    width: row.implicitWidth + 16
    height: row.implicitHeight + 10
    radius: height / 2
    color: Qt.rgba(0.17, 0.17, 0.19, 0.94)
    border.color: Qt.rgba(1, 1, 1, 0.08)
    border.width: 0.5

    Row {
        id: row
        anchors.centerIn: parent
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
                    color: current ? "#0a84ff" : (toolArea.containsMouse ? Qt.rgba(1, 1, 1, 0.08) : "transparent")
                    Behavior on color { ColorAnimation { duration: 150 } }
                    SymbolImage {
                        anchors.centerIn: parent
                        name: toolCell.modelData.symbol
                        tint: "white"
                        size: 14
                    }
                    MouseArea {
                        id: toolArea
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: EditorControls.pickTool(toolCell.modelData.tool)
                    }
                    PanelToolTip {
                        text: toolCell.modelData.help
                        delay: 600
                    }
                }
            }
        }
        Rectangle {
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
                MouseArea {
                    anchors.fill: parent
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
            MouseArea {
                anchors.fill: parent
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
