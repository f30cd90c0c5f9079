import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Halvane

// The whole content of one custom widget's tab: the banner of its live activity, the card that
// asks for missing secrets, the rendered output of the last run, and a footer with the widget's
// buttons, run, and a menu of widget commands. `brask preview` draws the same view.
Item {
    id: tab
    property var widget: null     // the CustomWidget (the tab host sets it once the view exists)
    property var missing: []      // declared secrets that couldn't be read at the last check
    property bool previewMode: false
    property date now: new Date()

    readonly property var live: widget ? widget.live : undefined
    readonly property bool hasLive: live !== undefined && live !== null
    readonly property bool dismissed: widget ? widget.liveDismissed : false
    readonly property color bannerTone: hasLive ? tones.tone(live.status, "white") : "white"
    readonly property var toast: widget ? widget.toast : undefined
    readonly property bool hasToast: toast !== undefined && toast !== null

    WidgetTones { id: tones }

    // The secret look-up runs in the background; each answer replaces the last.
    function checkSecrets() {
        if (widget)
            WidgetTabs.checkSecrets(widget)
    }
    onWidgetChanged: { missing = []; checkSecrets() }
    Connections {
        target: tab.widget
        function onLastRunChanged() { tab.checkSecrets() }
    }
    Connections {
        target: WidgetTabs
        function onSecretsChecked(widgetId, names) {
            if (tab.widget && widgetId === tab.widget.widgetId)
                tab.missing = names
        }
    }
    // Keeps "ran 2m" current.
    Timer {
        interval: 30000
        repeat: true
        running: tab.visible && !tab.previewMode
        onTriggered: tab.now = new Date()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 8

        ListRowBackground {
            id: banner
            objectName: "liveBanner"
            visible: tab.hasLive
            Layout.fillWidth: true
            Layout.leftMargin: 6
            Layout.rightMargin: 6
            Layout.preferredHeight: bannerRow.implicitHeight + 12
            hover: false
            highlight: tab.dismissed ? "transparent" : tab.bannerTone

            RowLayout {
                id: bannerRow
                anchors.fill: parent
                anchors.leftMargin: 10
                anchors.rightMargin: 10
                spacing: 8
                SymbolImage {
                    id: liveIcon
                    name: tab.hasLive ? tab.live.icon : ""
                    tint: tab.bannerTone
                    size: 11
                    SequentialAnimation on opacity {
                        running: tab.hasLive && !tab.dismissed && !tab.previewMode
                        loops: Animation.Infinite
                        onRunningChanged: if (!running) liveIcon.opacity = 1
                        NumberAnimation { to: 0.35; duration: 600; easing.type: Easing.InOutSine }
                        NumberAnimation { to: 1; duration: 600; easing.type: Easing.InOutSine }
                    }
                }
                Text {
                    objectName: "liveText"
                    Layout.fillWidth: true
                    text: tab.dismissed ? "Alert dismissed · comes back next time it triggers"
                                        : "Showing beside the notch: " + (tab.hasLive ? tab.live.text : "")
                    color: Qt.rgba(1, 1, 1, 0.85)
                    font.pointSize: 8.625 // 11.5 px
                    font.weight: Font.Medium
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                PillButton {
                    objectName: "liveButton"
                    title: tab.dismissed ? "Show again" : "Dismiss"
                    tint: tab.dismissed ? Qt.rgba(1, 1, 1, 0.1) : Qt.rgba(tab.bannerTone.r, tab.bannerTone.g, tab.bannerTone.b, 0.85)
                    fg: tab.dismissed ? "white" : "black"
                    tooltip: tab.dismissed ? "" : "Hide it until the condition clears; it alerts again the next time"
                    onClicked: tab.widget.liveDismissed = !tab.dismissed
                }
            }
        }

        WidgetSecretsCard {
            objectName: "secretsCard"
            visible: tab.missing.length > 0
            Layout.fillWidth: true
            Layout.leftMargin: 6
            Layout.rightMargin: 6
            Layout.preferredHeight: implicitHeight
            widget: tab.widget
            missing: tab.missing
            onSaved: {
                tab.missing = []
                tab.widget.run()
            }
        }

        WidgetContentView {
            objectName: "content"
            Layout.fillWidth: true
            Layout.fillHeight: true
            content: tab.widget ? tab.widget.content : ({ "type": "empty" })
            fallbackTitle: tab.widget ? tab.widget.title : ""
            actionsEnabled: true
            busy: tab.widget ? tab.widget.busyAction : ""
            previewMode: tab.previewMode
            onAction: (action, itemKey) => tab.widget.performAction(action, itemKey === undefined ? null : itemKey)
        }

        RowLayout {
            id: footer
            Layout.fillWidth: true
            Layout.leftMargin: 10
            Layout.rightMargin: 10
            spacing: 8

            SymbolImage {
                visible: tab.hasToast
                name: tab.hasToast && tab.toast.ok ? "checkmark.circle.fill" : "exclamationmark.triangle.fill"
                tint: tab.hasToast && tab.toast.ok ? tones.green : tones.orange
                size: 10.5
            }
            Text {
                objectName: "toast"
                visible: tab.hasToast
                Layout.fillWidth: true
                text: tab.hasToast ? tab.toast.text : ""
                color: tab.hasToast && tab.toast.ok ? Qt.rgba(1, 1, 1, 0.85) : tones.orange
                font.pointSize: 7.875 // 10.5 px
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            SymbolImage {
                visible: !tab.hasToast
                name: "terminal"
                tint: tones.muted
                size: 10
            }
            Text {
                objectName: "footerText"
                visible: !tab.hasToast
                Layout.fillWidth: true
                textFormat: Text.StyledText
                text: "<font face=\"monospace\">" + htmlText(WidgetTabs.entryPath(tab.widget)) + "</font> "
                      + htmlText(WidgetTabs.every(tab.widget)) + " " + htmlText(tab.ranText)
                function htmlText(s) { return s.replace(/&/g, "&amp;").replace(/</g, "&lt;") }
                color: tones.muted
                font.pointSize: 7.875 // 10.5 px
                elide: Text.ElideRight
                maximumLineCount: 1
            }

            Repeater {
                model: tab.widget ? tab.widget.actions : []
                ActionButton {
                    required property var modelData
                    action: modelData
                    pill: true
                    busy: tab.widget.busyAction === "|" + modelData.id
                    onRun: tab.widget.performAction(modelData, null)
                }
            }
            FooterIcon {
                visible: WidgetTabs.canEditWithAgent
                symbol: "wand.and.stars"
                help: "Edit with your coding agent…"
                onClicked: WidgetTabs.editWithAgent(tab.widget)
            }
            FooterIcon {
                objectName: "runButton"
                symbol: "arrow.clockwise"
                help: "Run now"
                onClicked: tab.widget.run()
            }
            FooterIcon {
                id: menuButton
                symbol: "ellipsis.circle"
                help: ""
                onClicked: menu.popup(menuButton, 0, menuButton.height + 4)
            }
        }
    }

    readonly property string ranText: {
        tab.now // re-evaluated as time passes
        return widget && widget.lastRun !== undefined ? WidgetTabs.ran(widget, now) : ""
    }

    Component.onCompleted: checkSecrets()

    NotchMenu {
        id: menu
        NotchMenuItem {
            // Offered only where the application has the Widget Studio.
            text: "Edit with Agent…"
            visible: WidgetTabs.canEditWithAgent
            height: visible ? implicitHeight : 0
            onTriggered: WidgetTabs.editWithAgent(tab.widget)
        }
        NotchMenuItem { text: "Open in Editor"; onTriggered: WidgetTabs.openInEditor(tab.widget) }
        NotchMenuItem { text: "Show in Files"; onTriggered: WidgetTabs.showInFiles(tab.widget) }
        MenuSeparator { contentItem: Rectangle { implicitHeight: 1; color: Qt.rgba(1, 1, 1, 0.12) } }
        NotchMenuItem { text: "Hide Tab"; onTriggered: WidgetTabs.hideTab(tab.widget.widgetId) }
        NotchMenuItem { text: "Remove Widget…"; onTriggered: WidgetTabs.remove(tab.widget) }
    }
}
