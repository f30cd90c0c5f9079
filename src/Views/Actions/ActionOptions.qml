pragma ComponentBehavior: Bound
import QtQuick
import Halvane

// The options section of a job's action: every control writes its FileActions property at once,
// and the values stay for later jobs. Actions that run without settings show a note or nothing.
Item {
    id: section
    required property string action
    readonly property color muted: Qt.rgba(1, 1, 1, 0.55)
    implicitHeight: loader.implicitHeight
    implicitWidth: loader.implicitWidth

    Loader {
        id: loader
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
            default: return FileActionViews.note(section.action).length > 0 ? note : null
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
                visible: FileActions.resizeMode === 0
                option: "resizePercent"
                current: FileActions.resizePercent
                onChosen: (value) => FileActions.resizePercent = value
            }
            Segmented {
                visible: FileActions.resizeMode !== 0
                option: "resizeWidth"
                current: FileActions.resizeWidth
                onChosen: (value) => FileActions.resizeWidth = value
            }
            Text {
                visible: FileActions.resizeMode !== 0
                anchors.verticalCenter: parent.verticalCenter
                text: "px"
                color: section.muted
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
                color: section.muted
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
                color: section.muted
                font.pixelSize: 11.5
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
                color: section.muted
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
                color: section.muted
                font.pixelSize: 11.5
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
                color: section.muted
                font.pixelSize: 11
            }
        }
    }
    Component {
        id: gif
        Column {
            width: section.width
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
            width: section.width
        }
    }
    Component {
        id: frame
        StoreRangePicker {
            width: section.width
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
                color: section.muted
                font.pixelSize: 11
            }
        }
    }
    Component {
        id: trimAudio
        Column {
            width: section.width
            spacing: 6
            StoreRangePicker {
                width: parent.width
            }
            Text {
                text: "Saved as M4A."
                color: section.muted
                font.pixelSize: 11
            }
        }
    }
    Component {
        id: note
        Text {
            width: section.width
            text: FileActionViews.note(section.action)
            color: section.muted
            font.pixelSize: 11.5
            wrapMode: Text.WordWrap
        }
    }
}
