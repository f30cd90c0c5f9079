pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Halvane

// The settings column: the selected mark's card, then Size, Background, Screenshot, Headline
// and Export. It keeps nothing of its own: every control reads and writes the document.
Rectangle {
    id: inspector
    objectName: "inspector"
    color: "#232326"
    readonly property bool uncropped: ShotDocument.crop.x === 0 && ShotDocument.crop.y === 0
                                      && ShotDocument.crop.width === 1 && ShotDocument.crop.height === 1

    ScrollView {
        id: scroll
        anchors.fill: parent
        contentWidth: availableWidth
        ScrollBar.vertical.policy: ScrollBar.AlwaysOn
        // Nothing scrolls sideways; the bar would lie unseen over the column's bottom edge and take
        // the clicks meant for a control shown there.
        ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

        Column {
            id: column
            x: 16
            y: 16
            width: scroll.availableWidth - 32
            spacing: 20
            bottomPadding: 16

            SelectedAnnotationSection {
                visible: EditorControls.hasSelectedMark
            }

            InspectorSection {
                title: "Size"
                Grid {
                    id: presetGrid
                    width: parent.width
                    columns: 3
                    columnSpacing: 6
                    rowSpacing: 6
                    Repeater {
                        model: EditorControls.presets
                        PresetButton {
                            required property editorPreset modelData
                            objectName: "preset_" + modelData.id
                            width: (presetGrid.width - 12) / 3
                            presetId: modelData.id
                            name: modelData.name
                            symbol: modelData.symbol
                            outline: modelData.outline
                            selected: ShotDocument.preset === modelData.id
                            onClicked: ShotDocument.preset = modelData.id
                        }
                    }
                }
                Row {
                    visible: ShotDocument.preset === "custom"
                    spacing: 6
                    Text { anchors.verticalCenter: parent.verticalCenter; text: "W"; color: "white"; font.pixelSize: 12 }
                    TextField {
                        id: customW
                        objectName: "customW"
                        width: 76
                        font.pixelSize: 12
                        text: EditorControls.sideText(ShotDocument.customSize.width)
                        onEditingFinished: {
                            if (!EditorControls.setCustomWidth(text))
                                text = EditorControls.sideText(ShotDocument.customSize.width)
                        }
                    }
                    Text { anchors.verticalCenter: parent.verticalCenter; text: "×"; color: Qt.rgba(1, 1, 1, 0.55); font.pixelSize: 12 }
                    Text { anchors.verticalCenter: parent.verticalCenter; text: "H"; color: "white"; font.pixelSize: 12 }
                    TextField {
                        id: customH
                        objectName: "customH"
                        width: 76
                        font.pixelSize: 12
                        text: EditorControls.sideText(ShotDocument.customSize.height)
                        onEditingFinished: {
                            if (!EditorControls.setCustomHeight(text))
                                text = EditorControls.sideText(ShotDocument.customSize.height)
                        }
                    }
                    Text { anchors.verticalCenter: parent.verticalCenter; text: "px"; color: Qt.rgba(1, 1, 1, 0.55); font.pixelSize: 12 }
                }
                Text {
                    objectName: "customLimit"
                    visible: ShotDocument.preset === "custom"
                    text: "Up to 100 megapixels, e.g. 10000 × 10000"
                    color: Qt.rgba(1, 1, 1, 0.55)
                    font.pixelSize: 11
                }
            }

            InspectorSection {
                title: "Background"
                Grid {
                    id: swatchGrid
                    width: parent.width
                    columns: 5
                    columnSpacing: 8
                    rowSpacing: 8
                    Repeater {
                        model: 13
                        Swatch {
                            id: swatchTile
                            required property int index
                            objectName: "swatch_" + index
                            width: (swatchGrid.width - 32) / 5
                            selected: EditorControls.backgroundSwatch === index
                            help: index === EditorSwatch.Swatch.blurred ? "Blurred screenshot"
                                : index === EditorSwatch.Swatch.image ? "Your own image…"
                                : index === EditorSwatch.Swatch.transparent ? "Transparent" : ""
                            onClicked: EditorControls.pickSwatch(index)
                            SwatchFillItem {
                                anchors.fill: parent
                                visible: swatchTile.index !== EditorSwatch.Swatch.transparent
                                document: ShotDocument
                                swatch: swatchTile.index
                            }
                            Checkerboard {
                                anchors.fill: parent
                                visible: swatchTile.index === EditorSwatch.Swatch.transparent
                            }
                            SymbolImage {
                                anchors.centerIn: parent
                                visible: swatchTile.index === EditorSwatch.Swatch.image
                                         && EditorControls.backgroundSwatch !== EditorSwatch.Swatch.image
                                name: "photo"
                                tint: Qt.rgba(1, 1, 1, 0.55)
                                size: 14
                            }
                        }
                    }
                }
                Item {
                    width: parent.width
                    height: 24
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Solid colour"
                        color: "white"
                        font.pixelSize: 12
                    }
                    Rectangle {
                        objectName: "solidColour"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        width: 36
                        height: 20
                        radius: 5
                        color: EditorControls.solidColor
                        border.color: Qt.rgba(1, 1, 1, 0.3)
                        KeyTap {
                            onClicked: solidColours.open()
                        }
                    }
                }
            }

            InspectorSection {
                title: "Screenshot"
                SliderRow {
                    label: "Padding"
                    from: 0
                    to: 0.25
                    value: ShotDocument.padding
                    valueText: EditorControls.percentText(ShotDocument.padding)
                    onMoved: (v) => ShotDocument.padding = v
                }
                SliderRow {
                    label: "Size"
                    from: 0.5
                    to: 1
                    value: ShotDocument.scale
                    valueText: EditorControls.percentText(ShotDocument.scale)
                    onMoved: (v) => ShotDocument.scale = v
                }
                SliderRow {
                    label: "Corners"
                    from: 0
                    to: 60
                    value: ShotDocument.radius
                    valueText: EditorControls.plainText(ShotDocument.radius, "")
                    onMoved: (v) => ShotDocument.radius = v
                }
                SliderRow {
                    label: "Shadow"
                    from: 0
                    to: 1
                    value: ShotDocument.shadow
                    valueText: EditorControls.percentText(ShotDocument.shadow)
                    onMoved: (v) => ShotDocument.shadow = v
                }
                SliderRow {
                    label: "Tilt"
                    from: -20
                    to: 20
                    value: ShotDocument.tilt
                    valueText: EditorControls.plainText(ShotDocument.tilt, "°")
                    onMoved: (v) => ShotDocument.tilt = v
                }
                Row {
                    spacing: 0
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 58
                        text: "Position"
                        color: "white"
                        font.pixelSize: 12
                    }
                    Choice {
                        objectName: "position"
                        width: column.width - 58
                        titles: ["Centre", "Top", "Bleed"]
                        current: ShotDocument.placement === Shot.Placement.center ? 0
                               : ShotDocument.placement === Shot.Placement.top ? 1 : 2
                        onChosen: (i) => ShotDocument.placement = i === 0 ? Shot.Placement.center
                                                                : i === 1 ? Shot.Placement.top : Shot.Placement.bleed
                    }
                }
                Switch {
                    objectName: "windowFrame"
                    text: "Window frame"
                    font.pixelSize: 12
                    checked: ShotDocument.windowFrame
                    onToggled: ShotDocument.windowFrame = checked
                }
                Item {
                    width: parent.width
                    height: 24
                    EditorButton {
                        objectName: "cropButton"
                        small: true
                        title: inspector.uncropped ? "Crop…" : "Reset crop"
                        help: inspector.uncropped ? "Drag over the screenshot to crop (C)" : ""
                        onClicked: {
                            if (inspector.uncropped)
                                ShotDocument.tool = Shot.Tool.crop
                            else
                                ShotDocument.resetCrop()
                        }
                    }
                    EditorButton {
                        objectName: "resetStyle"
                        anchors.right: parent.right
                        small: true
                        title: "Reset style"
                        help: "Your style is remembered for the next screenshot; this puts the defaults back"
                        onClicked: ShotDocument.resetStyle()
                    }
                }
            }

            InspectorSection {
                title: "Headline"
                Repeater {
                    model: ShotDocument.texts
                    TextLayerEditor {
                        required property textLayer modelData
                        required property int index
                        headline: modelData
                        layerIndex: index
                        selected: EditorControls.selectedHeadline === index
                        onSelect: EditorControls.selectHeadline(index)
                        onRemove: EditorControls.removeHeadline(index)
                    }
                }
                EditorButton {
                    objectName: "addHeadline"
                    width: parent.width
                    title: "Add headline"
                    symbol: "textformat.size"
                    onClicked: EditorControls.addHeadline()
                }
                Text {
                    objectName: "headlineHint"
                    visible: ShotDocument.texts.length > 0
                    width: parent.width
                    wrapMode: Text.WordWrap
                    text: "Headlines sit on the background. Drag them with the Select tool (V)."
                    color: Qt.rgba(1, 1, 1, 0.35)
                    font.pixelSize: 11
                }
            }

            InspectorSection {
                title: "Export"
                Row {
                    spacing: 8
                    Choice {
                        objectName: "format"
                        titles: ["PNG", "JPEG"]
                        current: ShotDocument.format === Shot.Format.jpeg ? 1 : 0
                        onChosen: (i) => ShotDocument.format = i === 1 ? Shot.Format.jpeg : Shot.Format.png
                    }
                    Choice {
                        objectName: "exportScale"
                        width: 90
                        titles: ["1×", "2×"]
                        current: ShotDocument.exportScale === 2 ? 1 : 0
                        onChosen: (i) => ShotDocument.exportScale = i === 1 ? 2 : 1
                    }
                }
                Text {
                    width: parent.width
                    wrapMode: Text.WordWrap
                    text: "Drag the ⠿ handle under the preview to drop the image straight into another app."
                    color: Qt.rgba(1, 1, 1, 0.35)
                    font.pixelSize: 11
                }
            }
        }
    }

    ColorPickerDialog {
        id: solidColours
        selectedColor: EditorControls.solidColor
        onPicked: (color) => EditorControls.pickSolid(color)
    }
}
