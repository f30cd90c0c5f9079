pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Halvane

// The whole content of one custom widget's tab: the banner of its live activity, the card that
// asks for missing secrets, the rendered output of the last run, and a footer with the widget's
// buttons, run, and a menu of widget commands. `brask preview` draws the same view.
Item {
    id: tab
    objectName: "customWidgetView"
    property CustomWidget widget: null     // the CustomWidget of the selected tab (the tab host keeps it so)
    property list<string> missing: [] // declared secrets that couldn't be read at the last check
    property bool previewMode: false
    property date now: new Date()

    readonly property bool hasLive: widget ? widget.hasLive : false
    readonly property widgetLive live: widget ? widget.live : blankLive
    readonly property bool dismissed: widget ? widget.liveDismissed : false
    // What the banner and the card show; kept while they leave, so they go out as they were.
    property widgetLive bannerLive
    property bool bannerKept: false // whether bannerLive holds an activity yet
    Binding { target: tab; property: "bannerLive"; when: tab.hasLive; value: tab.live; restoreMode: Binding.RestoreNone }
    Binding { target: tab; property: "bannerKept"; when: tab.hasLive; value: true; restoreMode: Binding.RestoreNone }
    property list<string> cardMissing: []
    Binding { target: tab; property: "cardMissing"; when: tab.missing.length > 0; value: tab.missing; restoreMode: Binding.RestoreNone }
    readonly property color bannerTone: bannerKept ? tones.tone(bannerLive.status, "white") : "white"
    // The banner's highlight: 1 while the activity is shown, 0 once dismissed.
    property real lit: dismissed ? 0 : 1
    Behavior on lit {
        enabled: tab.springing
        SpringAnimation { spring: tab.spring; damping: tab.damping; epsilon: 0.002 }
    }
    readonly property bool hasToast: widget ? widget.hasToast : false
    readonly property widgetToast toast: widget ? widget.toast : blankToast
    property widgetContent blank // before a widget is chosen: the first-run spinner
    property widgetLive blankLive
    property widgetToast blankToast

    WidgetTones { id: tones }

    // The view's spring (response 0.35 s, damping 0.85), as SpringAnimation counts it.
    readonly property real spring: 5.2
    readonly property real damping: 0.49
    // True while a change made inside withSpring() takes place: the changes it causes animate.
    // A still image (previewMode) never animates.
    property bool springing: false
    function withSpring(change) {
        springing = !previewMode
        try {
            change()
        } finally {
            springing = false
        }
    }

    // The secret look-up runs in the background. An earlier look-up can finish after a later
    // one, and another view of the widget hears this one's answers: only the answer to the
    // latest ask counts.
    property int secretsRequest: 0
    function checkSecrets() {
        if (!widget)
            return
        secretsRequest = WidgetTabs.checkSecrets(widget)
        if (secretsRequest === 0) // nothing declared, nothing to look up
            withSpring(() => missing = [])
    }
    onWidgetChanged: { missing = []; checkSecrets() }
    Connections {
        target: tab.widget
        function onLastRunChanged() { tab.checkSecrets() }
    }
    Connections {
        target: WidgetTabs
        function onSecretsChecked(request: int, names: var) {
            if (request === tab.secretsRequest)
                tab.withSpring(() => tab.missing = names)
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
        spacing: 0 // the banner and the card bring their own gap, which comes and goes with them

        SlideReveal {
            objectName: "bannerReveal"
            shown: tab.hasLive
            animated: !tab.previewMode
            spring: tab.spring
            damping: tab.damping
            gap: 8
            Layout.fillWidth: true
            Layout.leftMargin: 6
            Layout.rightMargin: 6

            ListRowBackground {
                id: banner
                objectName: "liveBanner"
                width: parent.width
                height: bannerRow.implicitHeight + 12
                hover: false
                highlight: Qt.rgba(tab.bannerTone.r, tab.bannerTone.g, tab.bannerTone.b, tab.bannerTone.a * tab.lit)

                RowLayout {
                    id: bannerRow
                    anchors.fill: parent
                    anchors.leftMargin: 10
                    anchors.rightMargin: 10
                    spacing: 8
                    SymbolImage {
                        id: liveIcon
                        name: tab.bannerLive.icon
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
                                            : "Showing beside the notch: " + tab.bannerLive.text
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
                        onClicked: {
                            if (tab.dismissed)
                                tab.widget.liveDismissed = false
                            else
                                tab.withSpring(() => tab.widget.liveDismissed = true)
                        }
                    }
                }
            }
        }

        SlideReveal {
            objectName: "secretsReveal"
            shown: tab.missing.length > 0
            animated: tab.springing
            spring: tab.spring
            damping: tab.damping
            gap: 8
            Layout.fillWidth: true
            Layout.leftMargin: 6
            Layout.rightMargin: 6

            WidgetSecretsCard {
                objectName: "secretsCard"
                width: parent.width
                height: implicitHeight
                widget: tab.widget
                missing: tab.cardMissing
                onSaved: {
                    tab.withSpring(() => tab.missing = [])
                    tab.widget.run()
                }
            }
        }

        WidgetContentView {
            objectName: "content"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.bottomMargin: 8
            // A stack taller than the panel is cut at the footer, never drawn over it or the toast.
            clip: true
            content: tab.widget ? tab.widget.content : tab.blank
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
            // The entry path in a monospaced font, then the interval and the age; one line, cut
            // at the end when it doesn't fit.
            Item {
                id: entryLine
                visible: !tab.hasToast
                Layout.fillWidth: true
                implicitHeight: Math.max(entryPath.implicitHeight, footerText.implicitHeight)
                clip: true
                Text {
                    id: entryPath
                    objectName: "footerPath"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, parent.width)
                    text: WidgetTabs.entryPath(tab.widget)
                    color: tones.muted
                    font.family: "monospace"
                    font.pointSize: 7.875 // 10.5 px
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Text {
                    id: footerText
                    objectName: "footerText"
                    x: entryPath.width + space.advanceWidth(" ")
                    anchors.baseline: entryPath.baseline
                    width: Math.max(0, parent.width - x)
                    text: WidgetTabs.every(tab.widget) + (tab.ranText.length > 0 ? " " + tab.ranText : "")
                    color: tones.muted
                    font.pointSize: 7.875 // 10.5 px
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    FontMetrics { id: space; font: footerText.font }
                }
            }

            Repeater {
                model: tab.widget ? tab.widget.actions : []
                ActionButton {
                    required property widgetAction modelData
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
                onClicked: if (tab.widget) tab.widget.run()
            }
            FooterIcon {
                id: menuButton
                objectName: "widgetMenuButton"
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

    // A widget handed in at creation has asked already.
    Component.onCompleted: if (secretsRequest === 0) checkSecrets()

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
