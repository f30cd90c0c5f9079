pragma ComponentBehavior: Bound
import QtQuick
import Halvane

// The Agents tab: every agent session grouped by what it needs from the user under a summary of
// the counts, with idle sessions older than three hours folded behind a button, and below them
// the offer to install or upgrade the hooks while any is missing.
Item {
    id: view
    // Old idle sessions are folded; the clock moves on its own so they fold while shown.
    property bool showOlder: false
    property date now: new Date()
    readonly property list<agentSession> sessions: AgentStore.all

    // The hook facts, read again each time the tab comes on screen.
    readonly property AgentSetup setup: AgentSetup
    property bool claudeHooks: setup.claudeHooks()
    property string codexStatus: setup.codexStatus()
    property bool openCode: setup.openCodeInstalled()
    property bool claudeNeedsUpgrade: setup.claudeNeedsUpgrade()
    property string error: ""

    function isOld(s: agentSession): bool { return s.state === AgentStates.AgentState.idle && (view.now - s.stateSince) > 10800 * 1000 }
    function group(s: agentSession): string {
        if (s.state === AgentStates.AgentState.needsApproval || s.state === AgentStates.AgentState.waitingInput)
            return "Needs you"
        if (s.state === AgentStates.AgentState.working)
            return "Working"
        if (s.state === AgentStates.AgentState.done || view.showOlder || !isOld(s))
            return "Recent"
        return ""
    }
    // The sessions of each group, the old idle ones, the finished ones and the others.
    readonly property int needsYou: countWhere(0, "Needs you")
    readonly property int working: countWhere(0, "Working")
    readonly property int recent: countWhere(0, "Recent")
    readonly property int older: countWhere(1, "")
    readonly property int done: countWhere(2, "")
    readonly property int active: sessions.length - older
    // The sessions in the group `name` (test 0), the old ones (1) or the finished ones (2).
    function countWhere(test: int, name: string): int {
        var n = 0
        for (var i = 0; i < sessions.length; ++i) {
            var s = sessions[i]
            if (test === 0 ? group(s) === name : test === 1 ? isOld(s) : s.state === AgentStates.AgentState.done)
                n += 1
        }
        return n
    }
    function countOf(name: string): int { return name === "Needs you" ? needsYou : name === "Working" ? working : recent }
    property bool openCodeFolder: setup.openCodeFolderExists()
    readonly property string bar: {
        if (claudeHooks && claudeNeedsUpgrade)
            return "upgrade"
        if (!claudeHooks || codexStatus !== "installed" || (openCodeFolder && !openCode))
            return "setup"
        return ""
    }

    function readFacts() {
        claudeHooks = setup.claudeHooks()
        codexStatus = setup.codexStatus()
        openCode = setup.openCodeInstalled()
        openCodeFolder = setup.openCodeFolderExists()
    }
    onVisibleChanged: if (visible) readFacts()

    Timer {
        interval: 30000
        repeat: true
        running: view.visible
        onTriggered: view.now = new Date()
    }

    Column {
        anchors.fill: parent
        spacing: 6

        EmptyState {
            objectName: "empty"
            visible: view.sessions.length === 0
            width: parent.width
            height: parent.height - (barLoader.active ? barLoader.height + 6 : 0)
            symbol: "terminal"
            title: "No agent sessions right now"
            detail: view.claudeHooks
                ? "Start Claude Code or Codex. Sessions show up here and beside the notch, and you'll know the moment one needs you."
                : "Install the Claude Code hooks so Halvane knows when an agent needs approval or input."
        }

        Flickable {
            id: list
            objectName: "agentList"
            visible: view.sessions.length > 0
            width: parent.width
            height: parent.height - (barLoader.active ? barLoader.height + 6 : 0)
            contentHeight: listColumn.height
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            // True while the tab is being made: the list opens at its top, whatever waits in it.
            property bool opening: true
            Timer {
                running: true
                interval: 0
                onTriggered: list.opening = false
            }

            Column {
                id: listColumn
                x: 4
                width: list.width - 8
                spacing: 6

                // Summary: the chips and the active count.
                Item {
                    objectName: "summary"
                    width: parent.width
                    height: 22
                    Row {
                        anchors.verticalCenter: parent.verticalCenter
                        x: 4
                        spacing: 6
                        Repeater {
                            model: [
                                view.needsYou > 0 ? [view.needsYou + (view.needsYou === 1 ? " needs you" : " need you"), "#FF9F0A", true] : null,
                                view.working > 0 ? [view.working + " working", "#0A84FF", false] : null,
                                view.done > 0 ? [view.done + " your turn", "#30D158", false] : null
                            ].filter(c => c !== null)
                            delegate: Rectangle {
                                id: chip
                                required property var modelData
                                objectName: "chip"
                                readonly property color tint: modelData[1]
                                width: chipRow.width + 16
                                height: chipRow.height + 7
                                radius: height / 2
                                color: Qt.rgba(tint.r, tint.g, tint.b, 0.13)
                                Row {
                                    id: chipRow
                                    anchors.centerIn: parent
                                    spacing: 5
                                    Rectangle {
                                        anchors.verticalCenter: parent.verticalCenter
                                        width: chip.modelData[2] ? 8 : 6
                                        height: width
                                        radius: width / 2
                                        color: chip.modelData[2] ? Qt.rgba(chip.tint.r, chip.tint.g, chip.tint.b, 0.45) : "transparent"
                                        Rectangle {
                                            anchors.centerIn: parent
                                            width: 6
                                            height: 6
                                            radius: 3
                                            color: chip.tint
                                        }
                                    }
                                    Text {
                                        objectName: "chipText"
                                        text: chip.modelData[0]
                                        color: chip.tint
                                        font.pixelSize: 11
                                        font.weight: Font.DemiBold
                                    }
                                }
                            }
                        }
                    }
                    Text {
                        objectName: "activeCount"
                        anchors.right: parent.right
                        anchors.rightMargin: 4
                        anchors.verticalCenter: parent.verticalCenter
                        text: view.active + " active"
                        color: Qt.rgba(1, 1, 1, 0.55)
                        font.pixelSize: 11
                    }
                }

                Repeater {
                    model: ["Needs you", "Working", "Recent"]
                    delegate: Column {
                        id: section
                        required property string modelData
                        objectName: "section:" + modelData
                        width: listColumn.width
                        spacing: 6
                        visible: view.countOf(modelData) > 0
                        SectionLabel {
                            title: section.modelData
                            count: view.countOf(section.modelData)
                        }
                        Repeater {
                            model: AgentStore.sessionModel
                            delegate: AgentRow {
                                width: section.width
                                listOpening: list.opening
                                visible: view.group(session) === section.modelData
                                opacity: visible ? 1 : 0
                                Behavior on opacity { NumberAnimation { duration: 220 } }
                            }
                        }
                    }
                }

                // The fold of old idle sessions.
                Item {
                    objectName: "olderButton"
                    visible: view.older > 0
                    width: parent.width
                    height: olderPill.height + 2
                    Rectangle {
                        id: olderPill
                        anchors.horizontalCenter: parent.horizontalCenter
                        y: 2
                        width: olderRow.width + 20
                        height: olderRow.height + 8
                        radius: height / 2
                        color: Qt.rgba(1, 1, 1, 0.05)
                        scale: olderArea.pressed ? 0.92 : 1
                        Row {
                            id: olderRow
                            anchors.centerIn: parent
                            spacing: 4
                            SymbolImage {
                                anchors.verticalCenter: parent.verticalCenter
                                name: "chevron.down"
                                tint: Qt.rgba(1, 1, 1, 0.55)
                                size: 9
                                rotation: view.showOlder ? 180 : 0
                                Behavior on rotation { NumberAnimation { duration: 250 } }
                            }
                            Text {
                                objectName: "olderText"
                                text: view.showOlder ? "Hide older sessions"
                                    : "Show " + view.older + " older idle session" + (view.older === 1 ? "" : "s")
                                color: Qt.rgba(1, 1, 1, 0.55)
                                font.pixelSize: 11
                                font.weight: Font.Medium
                            }
                        }
                        MouseArea {
                            id: olderArea
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: view.showOlder = !view.showOlder
                        }
                    }
                }
            }
        }

        ComponentHost {
            id: barLoader
            width: parent.width
            followItemHeight: true
            active: view.bar !== ""
            visible: active
            sourceComponent: view.bar === "upgrade" ? upgradeBanner : setupBar
        }
    }

    Component {
        id: setupBar
        HookBar {
            objectName: "setupBar"
            symbol: "bolt.horizontal.circle"
            text: view.error ? view.error : "Hooks tell the notch when an agent needs approval."
            textColor: view.error ? "#FF453A" : Qt.rgba(1, 1, 1, 0.55)
            PillButton {
                visible: !view.claudeHooks
                title: "Install for Claude Code"
                tint: "#D97857"
                onClicked: {
                    var e = view.setup.installClaude()
                    view.error = e
                    if (!e)
                        view.claudeHooks = true
                }
            }
            PillButton {
                visible: view.openCodeFolder && !view.openCode
                title: "OpenCode"
                tint: Qt.rgba(1, 1, 1, 0.2)
                onClicked: {
                    var e = view.setup.installOpenCode()
                    view.error = e
                    if (!e)
                        view.openCode = true
                }
            }
            PillButton {
                visible: view.codexStatus !== "installed"
                title: "Install for Codex"
                tint: Qt.rgba(0.55, 0.62, 1.0, 0.6)
                onClicked: {
                    var e = view.setup.installCodex()
                    view.error = e
                    if (!e)
                        view.codexStatus = view.setup.codexStatus()
                }
            }
        }
    }

    Component {
        id: upgradeBanner
        HookBar {
            objectName: "upgradeBanner"
            symbol: "hand.raised.fill"
            text: "Update the Claude Code hooks to Allow / Deny permission requests right here."
            textColor: Qt.rgba(1, 1, 1, 0.55)
            PillButton {
                title: "Update hooks"
                tint: "#D97857"
                onClicked: {
                    var e = view.setup.upgradeClaude()
                    view.error = e
                    if (!e)
                        view.claudeNeedsUpgrade = view.setup.claudeNeedsUpgrade()
                }
            }
        }
    }
}
