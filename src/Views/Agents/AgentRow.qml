pragma ComponentBehavior: Bound
import QtQuick
import Halvane

// One agent session: its mark with a state badge, a title line, a status line and a trailing
// control that depends on the state and the pointer. A click brings the session's terminal
// forward; a pending permission request shows its approval card under the main line.
Item {
    id: row
    required property agentSession session
    readonly property bool asks: session.hasPending
    readonly property int state: session.state
    readonly property bool needsYou: state === AgentStates.AgentState.needsApproval || state === AgentStates.AgentState.waitingInput
    readonly property bool hover: hoverHandler.hovered
    readonly property color muted: Qt.rgba(1, 1, 1, 0.55)
    property bool listOpening: false // the list it is in is being made: its card doesn't move it

    readonly property string stateWord: {
        switch (state) {
        case AgentStates.AgentState.needsApproval: return "Needs approval"
        case AgentStates.AgentState.waitingInput: return "Waiting for you"
        case AgentStates.AgentState.done: return "Your turn"
        case AgentStates.AgentState.working: return "Working"
        default: return "Idle"
        }
    }
    readonly property var kindNames: ({ "claude": "Claude Code", "codex": "Codex", "opencode": "OpenCode",
                                        "cursor": "Cursor", "other": "Agent" })
    readonly property color stateColor: {
        switch (state) {
        case AgentStates.AgentState.needsApproval: return "#FF9F0A"
        case AgentStates.AgentState.waitingInput: return "#FFD60A"
        case AgentStates.AgentState.done: return "#30D158"
        case AgentStates.AgentState.working: return "#0A84FF"
        default: return "#8E8E93"
        }
    }
    readonly property string kindName: kindNames[session.kind] || "Agent"

    // The help text of the info column.
    readonly property string tooltip: {
        const lines = [session.shortPath ? session.shortPath : session.project]
        let second = kindName
        if (session.hostName)
            second += " in " + session.hostName
        if (session.pid !== undefined && session.pid !== null)
            second += " \u00b7 pid " + session.pid
        lines.push(second)
        if (session.focusKind)
            lines.push("Click to open its " + (session.focusKind === "orca" ? "Orca tab" : "cmux workspace"))
        if (!session.viaHooks)
            lines.push("No hooks: state is inferred from activity")
        return lines.join("\n")
    }

    implicitHeight: content.height + 18
    height: implicitHeight
    clip: true

    HoverHandler { id: hoverHandler }

    // The background: fill, the needs-you gradient, the border.
    Rectangle {
        anchors.fill: parent
        radius: 14
        color: row.hover ? Qt.rgba(1, 1, 1, 0.09) : Qt.rgba(1, 1, 1, 0.055)
        Behavior on color { ColorAnimation { duration: 150; easing.type: Easing.OutQuad } }
    }
    Rectangle {
        anchors.fill: parent
        radius: 14
        visible: row.needsYou
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: Qt.rgba(row.stateColor.r, row.stateColor.g, row.stateColor.b, 0.22) }
            GradientStop { position: 1; color: Qt.rgba(row.stateColor.r, row.stateColor.g, row.stateColor.b, 0.04) }
        }
    }
    Rectangle {
        anchors.fill: parent
        radius: 14
        color: "transparent"
        border.width: 0.5
        border.color: row.needsYou ? Qt.rgba(row.stateColor.r, row.stateColor.g, row.stateColor.b, 0.35)
                                   : Qt.rgba(1, 1, 1, 0.06)
    }

    Column {
        id: content
        x: 11
        y: 9
        width: row.width - 22
        spacing: 10

        Item {
            id: mainLine
            width: parent.width
            height: Math.max(34, info.height)

            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: AgentStore.jumpById(row.session.id)
            }

            AgentIcon {
                id: icon
                anchors.verticalCenter: parent.verticalCenter
                kind: row.session.kind
                size: 34
                // The state badge over the icon's bottom-trailing corner.
                Rectangle {
                    objectName: "badge"
                    x: parent.width - 14 + 3
                    y: parent.height - 14 + 3
                    width: 14
                    height: 14
                    radius: 7
                    color: Qt.rgba(0.09, 0.09, 0.09, 1)
                    SpinnerRing {
                        visible: row.state === AgentStates.AgentState.working
                        anchors.centerIn: parent
                        width: 9
                        height: 9
                        color: "#0A84FF"
                    }
                    Rectangle {
                        visible: row.state !== AgentStates.AgentState.working
                        anchors.centerIn: parent
                        width: row.needsYou ? 12 : 8
                        height: width
                        radius: width / 2
                        color: Qt.rgba(row.stateColor.r, row.stateColor.g, row.stateColor.b, 0.3)
                        Rectangle {
                            anchors.centerIn: parent
                            width: 8
                            height: 8
                            radius: 4
                            color: row.stateColor
                        }
                    }
                }
            }

            Column {
                id: info
                x: icon.width + 11
                anchors.verticalCenter: parent.verticalCenter
                width: trailing.x - x - 8
                spacing: 3

                Row {
                    spacing: 6
                    width: parent.width
                    clip: true
                    Text {
                        objectName: "title"
                        anchors.verticalCenter: parent.verticalCenter
                        text: row.session.title ? row.session.title : row.session.project
                        color: "white"
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                        elide: Text.ElideRight
                        width: Math.min(implicitWidth, parent.width - tags.width - (tags.width > 0 ? 6 : 0))
                    }
                    Row {
                        id: tags
                        spacing: 6
                        anchors.verticalCenter: parent.verticalCenter
                        Repeater {
                            model: {
                                const shown = []
                                if (row.session.title)
                                    shown.push([row.session.project, "folder"])
                                if (row.session.branch)
                                    shown.push([row.session.branch, "arrow.triangle.branch"])
                                return shown
                            }
                            delegate: Rectangle {
                                id: meta
                                required property var modelData
                                objectName: "meta"
                                width: metaRow.width + 12
                                height: metaRow.height + 4
                                radius: height / 2
                                color: Qt.rgba(1, 1, 1, 0.07)
                                Row {
                                    id: metaRow
                                    anchors.centerIn: parent
                                    spacing: 3
                                    SymbolImage {
                                        anchors.verticalCenter: parent.verticalCenter
                                        name: meta.modelData[1]
                                        tint: Qt.rgba(1, 1, 1, 0.55)
                                        size: 9
                                    }
                                    Text {
                                        text: meta.modelData[0]
                                        color: Qt.rgba(1, 1, 1, 0.55)
                                        font.pixelSize: 11
                                        font.weight: Font.Medium
                                    }
                                }
                            }
                        }
                    }
                }
                Row {
                    spacing: 5
                    width: parent.width
                    clip: true
                    Text {
                        objectName: "status"
                        text: row.stateWord
                        color: row.stateColor
                        font.pixelSize: 12
                        font.weight: Font.Medium
                    }
                    Text {
                        text: "\u00b7"
                        color: Qt.rgba(1, 1, 1, 0.3)
                        font.pixelSize: 12
                    }
                    Text {
                        objectName: "message"
                        text: row.session.message ? row.session.message : row.kindName
                        color: row.muted
                        font.pixelSize: 12
                        elide: Text.ElideRight
                        width: Math.min(implicitWidth, parent.width - x)
                    }
                }
            }
            // Over the info column (a positioner, which would place the tooltip as one more line).
            Item {
                x: info.x
                y: info.y
                width: info.width
                height: info.height
                PanelToolTip {
                    objectName: "infoTip"
                    text: row.tooltip
                    delay: 800
                }
            }

            // The trailing control: Review/Reply, Open and close under the pointer, or the age.
            Item {
                id: trailing
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                readonly property string mode: row.needsYou && !row.asks ? "pill"
                                             : row.hover && !row.asks ? "hover" : "age"
                width: mode === "pill" ? pill.width : mode === "hover" ? hoverControls.width : age.width
                height: 34

                PillButton {
                    id: pill
                    objectName: "needsPill"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: trailing.mode === "pill"
                    title: row.state === AgentStates.AgentState.needsApproval ? "Review" : "Reply"
                    tint: row.stateColor
                    fg: "black"
                    onClicked: AgentStore.jumpById(row.session.id)
                }
                Row {
                    id: hoverControls
                    anchors.verticalCenter: parent.verticalCenter
                    visible: trailing.mode === "hover"
                    spacing: 6
                    PillButton {
                        objectName: "open"
                        anchors.verticalCenter: parent.verticalCenter
                        title: "Open"
                        tint: Qt.rgba(1, 1, 1, 0.14)
                        fg: "white"
                        onClicked: AgentStore.jumpById(row.session.id)
                    }
                    Rectangle {
                        objectName: "close"
                        anchors.verticalCenter: parent.verticalCenter
                        width: 20
                        height: 20
                        radius: 10
                        color: Qt.rgba(1, 1, 1, 0.08)
                        scale: closeArea.pressed ? 0.92 : 1
                        SymbolImage {
                            anchors.centerIn: parent
                            name: "xmark"
                            tint: row.muted
                            size: 9
                        }
                        MouseArea {
                            id: closeArea
                            anchors.fill: parent
                            hoverEnabled: true
                            onClicked: AgentStore.dismissById(row.session.id)
                            PanelToolTip { text: "Hide this session" }
                        }
                    }
                }
                Text {
                    id: age
                    objectName: "age"
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.right: parent.right
                    visible: trailing.mode === "age"
                    text: AgentStore.ago(row.session.stateSince)
                    color: Qt.rgba(1, 1, 1, 0.4)
                    font.pixelSize: 11
                    font.weight: Font.Medium
                }
            }
        }

        ComponentHost {
            id: cardLoader
            width: parent.width
            followItemHeight: true
            active: row.asks
            visible: active
            sourceComponent: ApprovalCard {
                width: cardLoader.width
                session: row.session
                pending: row.session.pending
                // The session's line above the card and the row's padding below it.
                leadIn: content.y + mainLine.height + content.spacing
                leadOut: row.height - content.y - content.height
                subjectIn: mainLine.height + content.spacing
                opening: row.listOpening
            }
        }
    }

    WorkingShimmer {
        visible: row.state === AgentStates.AgentState.working
        anchors.bottom: parent.bottom
        x: 14
        width: parent.width - 28
        color: "#0A84FF"
    }
}
