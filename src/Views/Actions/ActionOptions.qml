import QtQuick
import Halvane

// The options section of a job's action: every control writes its FileActions property at once,
// and the values stay for later jobs. Actions that run without settings show a note or nothing.
Item {
    id: section
    required property string action
    readonly property color muted: Qt.rgba(1, 1, 1, 0.55)
    implicitHeight: loader.item ? loader.implicitHeight : noteText.implicitHeight
    implicitWidth: loader.implicitWidth

    // Actions without controls: their note, if any.
    Text {
        id: noteText
        objectName: "note"
        width: section.width
        visible: !loader.item && text.length > 0
        text: FileActionViews.note(section.action)
        color: section.muted
        font.pointSize: 8.625 // 11.5 px
        wrapMode: Text.WordWrap
    }

    Loader {
        id: loader
        width: section.width
        sourceComponent: {
            switch (section.action) {
            case "convert": return convert
            case "resize": return resize
            case "compress": return compress
            case "makePDF":
            case "merge": return pdfName
            case "extract": return extract
            case "rotate": return rotate
            case "compressVideo": return compressVideo
            case "gif": return gif
            case "trim": return trim
            case "frame": return frame
            case "convertAudio": return convertAudio
            case "trimAudio": return trimAudio
            default: return null
            }
        }
    }

    Component {
        id: convert
        Row {
            spacing: 12
            Segmented {
                option: "format"
                current: FileActions.format
                onChosen: (value) => FileActions.format = value
            }
            LabeledSlider {
                objectName: "qualityRow"
                visible: FileActions.format === "JPG" || FileActions.format === "HEIC"
                label: "Quality"
                from: 0.4
                to: 1.0
                value: FileActions.quality
                valueText: FileActionViews.qualityText(FileActions.quality)
                onMoved: (value) => FileActions.quality = value
            }
        }
    }
    Component {
        id: resize
        Row {
            spacing: 12
            Segmented {
                option: "resizeMode"
                current: FileActions.resizeMode
                onChosen: (value) => FileActions.resizeMode = value
            }
            Segmented {
                visible: FileActions.resizeMode === FileActions.ResizeByPercent
                option: "resizePercent"
                current: FileActions.resizePercent
                onChosen: (value) => FileActions.resizePercent = value
            }
            Segmented {
                visible: FileActions.resizeMode !== FileActions.ResizeByPercent
                option: "resizeWidth"
                current: FileActions.resizeWidth
                onChosen: (value) => FileActions.resizeWidth = value
            }
            Text {
                visible: FileActions.resizeMode !== FileActions.ResizeByPercent
                anchors.verticalCenter: parent.verticalCenter
                text: "px"
                color: Qt.rgba(1, 1, 1, 0.55)
                font.pixelSize: 11
            }
        }
    }
    Component {
        id: compress
        Row {
            spacing: 10
            Segmented {
                option: "compressLevel"
                current: FileActions.compressLevel
                onChosen: (value) => FileActions.compressLevel = value
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: FileActionViews.description("compressLevel", FileActions.compressLevel)
                color: Qt.rgba(1, 1, 1, 0.55)
                font.pixelSize: 11
            }
        }
    }
    Component {
        id: pdfName
        Row {
            spacing: 8
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "Name"
                color: Qt.rgba(1, 1, 1, 0.55)
                font.pointSize: 8.625 // 11.5 px
            }
            OptionField {
                width: 200
                placeholder: "Combined"
                text: FileActions.pdfName
                onEdited: (text) => FileActions.pdfName = text
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: ".pdf · order as shown, use the arrows to reorder"
                color: Qt.rgba(1, 1, 1, 0.55)
                font.pixelSize: 11
            }
        }
    }
    Component {
        id: extract
        Row {
            spacing: 8
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "Pages"
                color: Qt.rgba(1, 1, 1, 0.55)
                font.pointSize: 8.625 // 11.5 px
            }
            OptionField {
                objectName: "pageField"
                width: 140
                monospaced: true
                placeholder: "e.g. 1-3, 5"
                text: FileActions.pageSpec
                onEdited: (text) => FileActions.pageSpec = text
                onAccepted: FileActions.run()
            }
            Segmented {
                option: "separatePages"
                current: FileActions.separatePages
                onChosen: (value) => FileActions.separatePages = value
            }
        }
    }
    Component {
        id: rotate
        Segmented {
            option: "rotation"
            current: FileActions.rotation
            onChosen: (value) => FileActions.rotation = value
        }
    }
    Component {
        id: compressVideo
        Row {
            spacing: 10
            Segmented {
                option: "videoLevel"
                current: FileActions.videoLevel
                onChosen: (value) => FileActions.videoLevel = value
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: FileActionViews.description("videoLevel", FileActions.videoLevel)
                color: Qt.rgba(1, 1, 1, 0.55)
                font.pixelSize: 11
            }
        }
    }
    Component {
        id: gif
        Column {
            width: parent ? parent.width : 0
            spacing: 7
            StoreRangePicker {
                width: parent.width
                maxSpan: 30
            }
            Row {
                spacing: 10
                Segmented {
                    option: "gifWidth"
                    current: FileActions.gifWidth
                    onChosen: (value) => FileActions.gifWidth = value
                }
                Segmented {
                    option: "gifFPS"
                    current: FileActions.gifFPS
                    onChosen: (value) => FileActions.gifFPS = value
                }
            }
        }
    }
    Component {
        id: trim
        StoreRangePicker {
            width: parent ? parent.width : 0
        }
    }
    Component {
        id: frame
        StoreRangePicker {
            width: parent ? parent.width : 0
            single: true
        }
    }
    Component {
        id: convertAudio
        Row {
            spacing: 10
            Segmented {
                option: "audioFormat"
                current: FileActions.audioFormat
                onChosen: (value) => FileActions.audioFormat = value
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: FileActionViews.description("audioFormat", FileActions.audioFormat)
                color: Qt.rgba(1, 1, 1, 0.55)
                font.pixelSize: 11
            }
        }
    }
    Component {
        id: trimAudio
        Column {
            width: parent ? parent.width : 0
            spacing: 6
            StoreRangePicker {
                width: parent.width
            }
            Text {
                text: "Saved as M4A."
                color: Qt.rgba(1, 1, 1, 0.55)
                font.pixelSize: 11
            }
        }
    }
}
