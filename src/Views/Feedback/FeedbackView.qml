import QtQuick
import QtQuick.Controls
import Halvane

// The feedback form, the whole content of the feedback window: 560 wide, as tall as its content.
// Escape cancels and Return sends (outside the message box, where Return is a line break).
FocusScope {
    id: view
    // For renders: a message already typed, and the details preview open.
    property string initialMessage: ""
    property bool initialPreview: false
    signal closeRequested()

    readonly property color accent: "#0a84ff"
    readonly property color secondary: Qt.rgba(1, 1, 1, 0.6)
    readonly property color tertiary: Qt.rgba(1, 1, 1, 0.38)

    width: 560
    implicitWidth: 560
    implicitHeight: column.implicitHeight + 40

    // The window's own form, owned by this view.
    readonly property FeedbackForm form: FeedbackState.newForm(view)
    Connections {
        target: view.form
        function onCloseRequested() { view.closeRequested() }
    }

    Component.onCompleted: {
        view.form.message = view.initialMessage
        view.form.showDetails = view.initialPreview
        message.forceActiveFocus()
    }

    Keys.onEscapePressed: view.form.cancel()
    Keys.onReturnPressed: if (view.form.canSend) view.form.send()
    Keys.onEnterPressed: if (view.form.canSend) view.form.send()

    Column {
        id: column
        x: 20
        y: 20
        width: view.width - 40
        spacing: 14

        // Header: the kind's symbol, the title and the switcher.
        Item {
            width: parent.width
            height: Math.max(40, headerTexts.implicitHeight)
            Rectangle {
                id: tile
                width: 40
                height: 40
                radius: 11
                color: Qt.rgba(0.04, 0.52, 1, 0.12)
                SymbolImage {
                    anchors.centerIn: parent
                    name: view.form.symbol
                    tint: view.accent
                    size: 20
                }
            }
            Column {
                id: headerTexts
                anchors.left: tile.right
                anchors.leftMargin: 10
                anchors.right: switcher.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Text {
                    objectName: "formTitle"
                    text: view.form.title
                    textFormat: Text.PlainText
                    color: "white"
                    font.pixelSize: 17
                    font.weight: Font.Bold
                }
                Text {
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: "Goes straight to the person who builds Halvane."
                    textFormat: Text.PlainText
                    color: view.secondary
                    font.pixelSize: 12
                }
            }
            KindSwitcher {
                id: switcher
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                form: view.form
            }
        }

        // The message box, with the kind's prompt while it is empty.
        Rectangle {
            width: parent.width
            height: Math.max(150, message.implicitHeight + 16)
            radius: 10
            color: Qt.rgba(1, 1, 1, 0.05)
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, 0.1)
            TextArea {
                id: message
                objectName: "message"
                // Tab goes on to the next control, as from the form's other fields, not into the text.
                KeyNavigation.priority: KeyNavigation.BeforeItem
                KeyNavigation.tab: message.nextItemInFocusChain(true)
                KeyNavigation.backtab: message.nextItemInFocusChain(false)
                x: 8
                y: 8
                width: parent.width - 16
                height: parent.height - 16
                padding: 0
                background: null
                text: view.form.message
                onTextChanged: view.form.message = text
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.Wrap
                color: "white"
                selectByMouse: true
                font.pixelSize: 13
            }
            Text {
                objectName: "prompt"
                visible: view.form.message.length === 0
                x: 13
                y: 16
                width: parent.width - 26
                text: view.form.prompt
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: view.tertiary
                font.pixelSize: 13
            }
        }

        // The reply address.
        Row {
            width: parent.width
            spacing: 10
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "Your email"
                textFormat: Text.PlainText
                color: "white"
                font.pointSize: 9.375 // 12.5 px
            }
            TextField {
                id: email
                objectName: "email"
                width: parent.width - x
                text: view.form.email
                onTextChanged: view.form.email = text
                placeholderText: "Optional, so we can reply"
                placeholderTextColor: view.tertiary
                color: "white"
                selectByMouse: true
                font.pixelSize: 13
                background: Rectangle {
                    radius: 5
                    color: Qt.rgba(1, 1, 1, 0.06)
                    border.width: 1
                    border.color: email.activeFocus ? view.accent : Qt.rgba(1, 1, 1, 0.15)
                }
            }
        }

        // What goes along, and a look at it.
        Column {
            width: parent.width
            spacing: 6
            Row {
                spacing: 12
                Item {
                    objectName: "includeDetails"
                    anchors.verticalCenter: parent.verticalCenter
                    width: check.implicitWidth
                    height: check.implicitHeight
                    KeyTap {
                        onClicked: view.form.includeDetails = !view.form.includeDetails
                    }
                    Row {
                        id: check
                        spacing: 6
                        Rectangle {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 14
                            height: 14
                            radius: 3
                            color: view.form.includeDetails ? view.accent : Qt.rgba(1, 1, 1, 0.08)
                            border.width: view.form.includeDetails ? 0 : 1
                            border.color: Qt.rgba(1, 1, 1, 0.3)
                            SymbolImage {
                                anchors.centerIn: parent
                                visible: view.form.includeDetails
                                name: "checkmark"
                                tint: "white"
                                size: 10
                            }
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: "Include app & system details"
                            textFormat: Text.PlainText
                            color: "white"
                            font.pointSize: 9.375 // 12.5 px
                        }
                    }
                }
                Text {
                    objectName: "previewToggle"
                    anchors.verticalCenter: parent.verticalCenter
                    text: view.form.showDetails ? "Hide" : "What's included?"
                    textFormat: Text.PlainText
                    color: view.accent
                    font.pixelSize: 12
                    KeyTap {
                        onClicked: view.form.showDetails = !view.form.showDetails
                        HoverHandler { cursorShape: Qt.PointingHandCursor }
                    }
                }
            }
            Rectangle {
                visible: view.form.showDetails
                width: parent.width
                height: 120
                radius: 8
                color: Qt.rgba(1, 1, 1, 0.04)
                ScrollView {
                    anchors.fill: parent
                    anchors.margins: 8
                    ScrollBar.vertical.policy: ScrollBar.AlwaysOn
                    TextEdit {
                        objectName: "preview"
                        width: parent.width
                        // Built afresh each time the preview opens.
                        text: view.form.showDetails ? view.form.report() : ""
                        textFormat: TextEdit.PlainText
                        readOnly: true
                        selectByMouse: true
                        wrapMode: TextEdit.Wrap
                        color: view.secondary
                        font.family: "monospace"
                        font.pixelSize: 11
                    }
                }
            }
            Text {
                width: parent.width
                text: "Never included: your " + "clipboard, files or anything you've typed into Halvane."
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: view.tertiary
                font.pixelSize: 11
            }
        }

        // The result line, Cancel and Send.
        Item {
            width: parent.width
            height: 28
            Row {
                visible: view.form.sent.length > 0
                anchors.left: parent.left
                anchors.right: buttons.left
                anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                spacing: 5
                SymbolImage {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "checkmark.circle.fill"
                    tint: "#30d158"
                    size: 12
                }
                Text {
                    objectName: "sent"
                    anchors.verticalCenter: parent.verticalCenter
                    text: view.form.sent
                    textFormat: Text.PlainText
                    color: "#30d158"
                    font.pixelSize: 12
                    font.weight: Font.Medium
                }
            }
            Row {
                id: buttons
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                FormButton {
                    objectName: "cancel"
                    text: "Cancel"
                    onClicked: view.form.cancel()
                }
                FormButton {
                    objectName: "send"
                    text: view.form.sendTitle
                    prominent: true
                    enabled: view.form.canSend
                    onClicked: view.form.send()
                }
            }
        }
    }
}
