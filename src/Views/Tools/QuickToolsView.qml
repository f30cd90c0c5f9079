pragma ComponentBehavior: Bound


import QtQuick
import QtQuick.Controls
import Halvane

// The Quick Tools tab: the calculator line with, under it, the QR card, the scanned card, the
// recent answers or a few examples; on the right the six tools, the picked colours and the
// status line. Every state lives in QuickToolsStore.
Item {
    id: view
    readonly property color muted: Qt.rgba(1, 1, 1, 0.55)
    readonly property list<string> hints: ["(12 + 8) × 3", "240 + 15%", "72 f to c", "3 cups in ml", "1 gb in mb",
        "100 eur to usd"]
    readonly property string leftShows: QuickToolsStore.hasQr ? "qr"
        : QuickToolsStore.scanned.length > 0 ? "scanned"
        : historyList.count > 0 ? "history" : "hints"

    Row {
        id: topRow
        anchors.fill: parent
        anchors.leftMargin: 4
        anchors.rightMargin: 4
        spacing: 10

        Column {
            id: left
            width: parent.width - right.width - topRow.spacing
            spacing: 8

            NotchField {
                id: field
                objectName: "calculator"
                width: parent.width
                icon: "equal.circle.fill"
                placeholder: "Calculate or convert… 15% of 240 · 5 km in mi · 20 usd to inr"
                tint: "#FF9F0A"
                // The line and the store's query follow each other both ways without a binding,
                // which the first assignment (a hint, Clear) would break for good.
                Component.onCompleted: text = QuickToolsStore.query
                Connections {
                    target: QuickToolsStore
                    function onQueryChanged() {
                        if (field.text !== QuickToolsStore.query)
                            field.text = QuickToolsStore.query
                    }
                }
                // Every change but the first display evaluates.
                onTextChanged: {
                    if (text === QuickToolsStore.query)
                        return
                    QuickToolsStore.query = text
                    QuickToolsStore.evaluate()
                }
                onFocusedChanged: if (focused) NotchModel.openedByHotkey = true
                onSubmitted: QuickToolsStore.commit()
                trailing: Pressable {
                    id: answerButton
                    objectName: "answer"
                    visible: QuickToolsStore.answer.length > 0
                    // The wait for a rate and a failed one show, but copy nothing.
                    enabled: QuickToolsStore.answerCopies
                    anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                    implicitWidth: answerRow.implicitWidth
                    implicitHeight: answerRow.implicitHeight
                    onClicked: QuickToolsStore.commit()
                    Row {
                        id: answerRow
                        spacing: 5
                        Text {
                            objectName: "answerText"
                            text: QuickToolsStore.answer
                            textFormat: Text.PlainText
                            color: "#FF9F0A"
                            font.pixelSize: 13
                            font.weight: Font.DemiBold
                        }
                        SymbolImage {
                            anchors.verticalCenter: parent.verticalCenter
                            visible: QuickToolsStore.answerCopies
                            name: "doc.on.doc"
                            size: 10
                            tint: view.muted
                        }
                    }
                }
            }

            // The QR card.
            Row {
                objectName: "qrCard"
                visible: view.leftShows === "qr"
                spacing: 12
                Rectangle {
                    width: 122
                    height: 122
                    radius: 10
                    color: "white"
                    Image {
                        id: qrImage
                        anchors.centerIn: parent
                        width: 110
                        height: 110
                        smooth: false
                        cache: false
                        source: QuickToolsStore.qrSource
                        DragHandler {
                            id: qrDrag
                            target: null
                            // The file is written when the drag starts, so it is this code's; the
                            // drag runs from FileDrag, outside the tab, which goes if the notch
                            // closes meanwhile.
                            onActiveChanged: if (active) {
                                var path = QuickToolsStore.qrFile()
                                if (path.length > 0)
                                    FileDrag.start([path])
                            }
                        }
                    }
                    HoverHandler { id: qrHover }
                    PanelToolTip {
                        visible: qrHover.hovered
                        text: "Drag the QR code into any app"
                        delay: 600
                    }
                }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    width: left.width - 134
                    spacing: 6
                    Text {
                        text: "QR code"
                        color: "white"
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                    }
                    Text {
                        objectName: "qrText"
                        width: parent.width
                        text: QuickToolsStore.qrText
                        textFormat: Text.PlainText
                        color: view.muted
                        font.pixelSize: 11
                        maximumLineCount: 3
                        wrapMode: Text.Wrap
                        elide: Text.ElideRight
                    }
                    Row {
                        spacing: 6
                        PillButton {
                            objectName: "copyImage"
                            title: "Copy image"
                            onClicked: QuickToolsStore.copyQrImage()
                        }
                        PillButton {
                            objectName: "save"
                            title: "Save"
                            onClicked: QuickToolsStore.save()
                        }
                    }
                }
            }

            // The scanned card.
            Item {
                objectName: "scannedCard"
                visible: view.leftShows === "scanned"
                width: parent.width
                height: scannedColumn.implicitHeight + 20
                NotchSurface {
                    anchors.fill: parent
                    radius: 12
                    tint: "#40C8E0"
                }
                Column {
                    id: scannedColumn
                    x: 10
                    y: 10
                    width: parent.width - 20
                    spacing: 8
                    Row {
                        spacing: 5
                        SymbolImage {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "qrcode.viewfinder"
                            size: 11
                            tint: "#40C8E0"
                        }
                        Text {
                            text: "QR code says"
                            color: "#40C8E0"
                            font.pixelSize: 11
                            font.weight: Font.DemiBold
                        }
                    }
                    TextEdit {
                        objectName: "scannedText"
                        width: parent.width
                        readOnly: true
                        selectByMouse: true
                        text: QuickToolsStore.scanned
                        textFormat: TextEdit.PlainText
                        color: "white"
                        font.pixelSize: 13
                        wrapMode: TextEdit.Wrap
                        height: Math.min(implicitHeight, 4 * 17)
                        clip: true
                    }
                    Row {
                        spacing: 6
                        PillButton {
                            objectName: "openLink"
                            visible: QuickToolsStore.isWebLink(QuickToolsStore.scanned)
                            title: "Open link"
                            tint: "#40C8E0"
                            fg: "black"
                            onClicked: Qt.openUrlExternally(QuickToolsStore.scanned.trim())
                        }
                        PillButton {
                            objectName: "copyScanned"
                            title: "Copy"
                            tint: Qt.rgba(1, 1, 1, 0.12)
                            onClicked: QuickToolsStore.copy(QuickToolsStore.scanned)
                        }
                    }
                }
            }

            // The recent answers.
            ListView {
                id: historyList
                objectName: "history"
                visible: view.leftShows === "history"
                width: parent.width
                height: Math.min(contentHeight, view.height - field.height - 8)
                spacing: 2
                clip: true
                interactive: contentHeight > height
                model: QuickToolsStore.history
                delegate: HoverRow {
                    id: historyRow
                    objectName: "historyRow"
                    required property string input
                    required property string output
                    width: historyList.width
                    Item {
                        width: historyRow.width - 20
                        height: outputText.implicitHeight
                        Text {
                            width: parent.width - outputText.implicitWidth - 8
                            text: historyRow.input
                            textFormat: Text.PlainText
                            color: view.muted
                            font.pixelSize: 12
                            font.family: "monospace"
                            elide: Text.ElideRight
                        }
                        Text {
                            id: outputText
                            anchors.right: parent.right
                            text: historyRow.output
                            textFormat: Text.PlainText
                            color: "white"
                            font.pixelSize: 12
                            font.weight: Font.DemiBold
                        }
                    }
                    TapHandler {
                        onTapped: QuickToolsStore.copy(QuickToolsStore.bareNumber(historyRow.output))
                    }
                }
            }

            // The examples.
            Column {
                objectName: "hints"
                visible: view.leftShows === "hints"
                leftPadding: 6
                spacing: 5
                Repeater {
                    model: view.hints
                    delegate: Pressable {
                        id: hint
                        required property string modelData
                        implicitWidth: hintRow.implicitWidth
                        implicitHeight: hintRow.implicitHeight
                        onClicked: {
                            field.text = hint.modelData
                            field.takeFocus()
                        }
                        Row {
                            id: hintRow
                            spacing: 6
                            SymbolImage {
                                anchors.verticalCenter: parent.verticalCenter
                                name: "arrow.turn.down.right"
                                size: 8.5
                                tint: Qt.rgba(1, 1, 1, 0.3)
                            }
                            Text {
                                text: hint.modelData
                                color: Qt.rgba(1, 1, 1, 0.6)
                                font.pixelSize: 12
                                font.family: "monospace"
                            }
                        }
                    }
                }
            }
        }

        Column {
            id: right
            width: 230
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6

            Grid {
                columns: 2
                spacing: 6
                ToolTile {
                    objectName: "pickColor"
                    width: 112
                    symbol: "eyedropper.halffull"
                    title: "Pick colour"
                    tint: "#FF375F"
                    onClicked: QuickToolsStore.pickColor()
                }
                ToolTile {
                    objectName: "grabText"
                    width: 112
                    symbol: "text.viewfinder"
                    title: "Grab text"
                    tint: "#FFD60A"
                    onClicked: QuickToolsStore.grabText()
                }
                ToolTile {
                    objectName: "scanQR"
                    width: 112
                    symbol: "qrcode.viewfinder"
                    title: "Scan QR"
                    tint: "#40C8E0"
                    onClicked: QuickToolsStore.scanQR()
                }
                ToolTile {
                    objectName: "makeQR"
                    width: 112
                    symbol: "qrcode"
                    title: "Make QR"
                    tint: "#0A84FF"
                    onClicked: QuickToolsStore.makeQR()
                }
                ToolTile {
                    id: translateButton
                    objectName: "translate"
                    width: 112
                    symbol: "character.bubble"
                    title: "Translate"
                    tint: "#BF5AF2"
                    onClicked: view.translate()
                }
                ToolTile {
                    objectName: "clear"
                    width: 112
                    symbol: "xmark.circle"
                    title: "Clear"
                    tint: "#98989D"
                    onClicked: {
                        QuickToolsStore.clearCards()
                        field.text = ""
                    }
                }
            }

            Row {
                objectName: "swatches"
                visible: QuickToolsStore.colors.length > 0
                spacing: 5
                Repeater {
                    model: Math.min(7, QuickToolsStore.colors.length)
                    delegate: Pressable {
                        id: swatch
                        required property int index
                        readonly property string modelData: QuickToolsStore.colors[index] ?? ""
                        implicitWidth: 16
                        implicitHeight: 16
                        onClicked: QuickToolsStore.copy(swatch.modelData)
                        Rectangle {
                            width: 16
                            height: 16
                            radius: 8
                            color: /^#[0-9A-Fa-f]{6}$/.test(swatch.modelData) ? swatch.modelData : "gray"
                            border.color: Qt.rgba(1, 1, 1, 0.25)
                            border.width: 0.5
                        }
                        HoverHandler { id: swatchHover }
                        PanelToolTip {
                            visible: swatchHover.hovered
                            text: swatch.modelData + " · click to copy"
                            delay: 600
                        }
                    }
                }
            }

            Row {
                objectName: "status"
                visible: QuickToolsStore.status.length > 0
                spacing: 4
                SymbolImage {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "checkmark.circle.fill"
                    size: 10.5
                    tint: "#30D158"
                }
                Text {
                    objectName: "statusText"
                    width: 210
                    text: QuickToolsStore.status
                    textFormat: Text.PlainText
                    color: "#30D158"
                    font.pixelSize: 11
                    font.weight: Font.Medium
                    elide: Text.ElideRight
                }
            }
        }
    }


    function translate() {
        const text = QuickToolsStore.clipboardText()
        if (text.length === 0) {
            QuickToolsStore.flash("Copy some text to translate")
            return
        }
        QuickToolsStore.translation.start(text)
        if (!view.translation)
            view.translation = translationPopup.createObject(view) as TranslatePopup
        view.translation.open()
    }

    // Made on the first translation: its language menu is the tab's one stock control, whose
    // picture would be the open notch's only one read from a file.
    property TranslatePopup translation: null
    Component {
        id: translationPopup
        TranslatePopup {
            objectName: "translation"
            anchor: translateButton
            bounds: view
        }
    }
}
