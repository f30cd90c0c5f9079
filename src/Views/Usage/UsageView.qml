pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Halvane

// The AI Usage tab: a Claude Code card and a Codex card side by side, each with its plan limits
// as bars when they are known and its token totals from the local logs, or a plain word when
// nothing was found. Coming on screen refreshes the store (never forcing a limits fetch), and
// its relative times follow the store's clock while it shows.
Item {
    id: view
    readonly property claudeUsage claude: UsageStore.claude
    readonly property codexUsage codex: UsageStore.codex
    readonly property color muted: Qt.rgba(1, 1, 1, 0.55)

    // The store's clock runs while the view is on screen; coming on screen refreshes the store.
    function shown() {
        UsageStore.setShown(view, view.visible)
        if (view.visible)
            UsageStore.refresh(false)
    }
    Component.onCompleted: shown()
    onVisibleChanged: shown()

    RowLayout {
        anchors.fill: parent
        spacing: 10

        Card {
            objectName: "claudeCard"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredWidth: 1

            ColumnLayout {
                anchors.fill: parent
                spacing: 8
                UsageCardHeader {
                    Layout.fillWidth: true
                    title: "Claude Code"
                    kind: "claude"
                    note: view.claude.limits.length > 0 ? "plan limits" : "local logs"
                }
                Repeater {
                    model: Array.from(view.claude.limits).slice(0, 3)
                    delegate: LimitRow {
                        required property limitWindow modelData
                        Layout.fillWidth: true
                        window: modelData
                    }
                }
                BigNumber {
                    visible: view.claude.limits.length === 0 && view.claude.found
                    Layout.fillWidth: true
                    value: view.claude.blockEnds ? UsageStore.tokens(view.claude.blockTokens) : "0"
                    caption: view.claude.blockEnds
                        ? "tokens this 5h block \u00b7 resets in " + UsageStore.until(view.claude.blockEnds, UsageStore.now)
                        : "no active 5h block"
                }
                StatLine {
                    visible: view.claude.limits.length === 0 && view.claude.found
                    Layout.fillWidth: true
                    label: "Today"
                    value: UsageStore.tokens(view.claude.todayTokens) + " \u00b7 " + view.claude.todayMessages + " msgs"
                }
                StatLine {
                    visible: view.claude.limits.length === 0 && view.claude.found
                    Layout.fillWidth: true
                    label: "7 days"
                    value: UsageStore.tokens(view.claude.weekTokens)
                }
                StatLine {
                    visible: view.claude.limits.length === 0 && view.claude.found && !!view.claude.topModel
                    Layout.fillWidth: true
                    label: "Top model"
                    value: view.claude.topModel || ""
                }
                Text {
                    objectName: "claudeNothing"
                    visible: view.claude.limits.length === 0 && !view.claude.found
                    Layout.fillWidth: true
                    text: "No Claude Code usage in the last week."
                    color: view.muted
                    font.pixelSize: 12
                    wrapMode: Text.WordWrap
                }
                Item { Layout.fillHeight: true }
                Text {
                    objectName: "limitsError"
                    visible: !!view.claude.limitsError
                    Layout.fillWidth: true
                    text: view.claude.limitsError || ""
                    color: "#FF9F0A"
                    font.pixelSize: 11
                    wrapMode: Text.WordWrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
                Text {
                    objectName: "limitsOffer"
                    visible: !view.claude.limitsError && !UsageStore.liveLimits
                    text: "Show plan limits (%) \u2192"
                    color: view.muted
                    font.pixelSize: 11
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        // Only the running application has a settings window.
                        onClicked: App.openSettingsPage("usage")
                    }
                }
            }
        }

        Card {
            objectName: "codexCard"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredWidth: 1

            ColumnLayout {
                anchors.fill: parent
                spacing: 8
                UsageCardHeader {
                    Layout.fillWidth: true
                    title: "Codex"
                    kind: "codex"
                    note: view.codex.plan ? view.codex.plan + " plan" : "rate limits"
                }
                Repeater {
                    model: view.codex.limits
                    delegate: LimitRow {
                        required property limitWindow modelData
                        Layout.fillWidth: true
                        window: modelData
                    }
                }
                StatLine {
                    visible: view.codex.found
                    Layout.fillWidth: true
                    label: "Today"
                    value: UsageStore.tokens(view.codex.todayTokens) + " tokens"
                }
                StatLine {
                    visible: view.codex.found
                    Layout.fillWidth: true
                    label: "7 days"
                    value: UsageStore.tokens(view.codex.weekTokens) + " tokens"
                }
                Text {
                    objectName: "codexAsOf"
                    visible: view.codex.found && !!view.codex.limitsUpdated
                    text: view.codex.limitsUpdated ? "limits as of " + UsageStore.age(view.codex.limitsUpdated, UsageStore.now) : ""
                    color: view.muted
                    font.pixelSize: 11
                }
                Text {
                    objectName: "codexNothing"
                    visible: !view.codex.found
                    Layout.fillWidth: true
                    text: "No Codex sessions found in ~/.codex."
                    color: view.muted
                    font.pixelSize: 12
                    wrapMode: Text.WordWrap
                }
                Item { Layout.fillHeight: true }
            }
        }
    }
}
