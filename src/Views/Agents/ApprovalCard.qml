pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Halvane

// The answer to a permission request, under the row of the session that asks: the agent's reason
// when it gives one, what it wants to run or change, then Allow, Always (when the agent offered a standing rule), Deny and
// Terminal (hand the question back). A command or diff cut for space says so, and "Show all"
// expands the card in place to the whole of it before the user answers.
//
// Nobody answers what they can't read: the answer buttons show only while the session's line
// (`subjectIn` above the card) and the detail are in view with them; scrolled so that either is
// cut, the buttons give way until it is back. In a scrolled list the reason and the detail get at
// most the room that leaves the session's entry (`leadIn` above the card, `leadOut` below) and
// the buttons in view together, the detail scrolling within it, and the reason giving up lines
// before the detail gets less than two. The list opens at its top, unless the first card there
// can't be whole below what stands above it: the list then opens on that card. A card that
// appears later, or grows ("Show all"), moves the list to show it whole.
Column {
    id: card
    required property agentSession session
    required property pendingRequest pending
    property bool expanded: false // "Show all"; forgotten with the card
    property real leadIn: 0       // what of the session's entry above the card stays in view with it
    property real leadOut: 0      // and below it
    property real subjectIn: 0    // where the session's line starts, above the card
    readonly property permissionDetail detail: expanded ? pending.fullDetail : pending.detail
    readonly property string kind: detail.kind
    readonly property string alwaysLabel: pending.alwaysLabel
    readonly property color muted: Qt.rgba(1, 1, 1, 0.55)

    leftPadding: 45
    spacing: 8

    function answer(value: int) { AgentStore.answerById(card.session.id, value) }

    // What Always does, beside the buttons: "Always = Bash(npm test) for this session" for a
    // rule; a folder the agent may work in from now on is said in words.
    function alwaysCaption(label: string): string {
        const folder = "Always allow in "
        if (label.startsWith(folder))
            return "Always = allow access to " + label.slice(folder.length)
        return label.split("Always allow ").join("Always = ")
    }

    // A line saying how much is not shown, with the button that shows it.
    component CutLine: Row {
        id: cut
        property int count
        property bool canExpand: true
        signal showAll()
        spacing: 8
        leftPadding: 8
        topPadding: 3
        bottomPadding: 3
        Text {
            objectName: "moreLines"
            text: "\u2026 " + cut.count + " more line" + (cut.count === 1 ? "" : "s")
            color: Qt.rgba(1, 1, 1, 0.55)
            font.pixelSize: 11
        }
        Text {
            objectName: "showAll"
            visible: cut.canExpand
            text: "Show all"
            color: "white"
            font.pixelSize: 11
            font.weight: Font.Medium
            MouseArea {
                anchors.fill: parent
                anchors.margins: -4
                cursorShape: Qt.PointingHandCursor
                onClicked: cut.showAll()
            }
        }
    }

    // The list the card scrolls in: the nearest Flickable around it, none when drawn alone.
    property Item viewport: null
    function findViewport(): Item {
        for (let p = card.parent; p; p = p.parent)
            if (p.contentItem !== undefined && p.contentY !== undefined && p.contentHeight !== undefined)
                return p
        return null
    }
    property bool opening: false // the list around it is being made
    // What lies above the session's entry when the list is at its top and the entry starts on its
    // first screen (the summary, the section's label): the card fits below it there.
    property real topRoom: 0
    // The least of the detail that shows: two lines of a command in its frame, or all of a
    // shorter one.
    readonly property real leastDetail: Math.min(48, detailArea.height)
    // What the reason and the detail share when the session's entry fills the list.
    readonly property real answerRoom: viewport ? viewport.height - leadIn - leadOut - spacing - actions.height : Infinity
    readonly property int reasonLines: Math.max(1, Math.min(3, Math.floor((answerRoom - topRoom - leastDetail - spacing) / reasonMetrics.height)))
    readonly property real detailRoom: viewport
        ? Math.max(48, answerRoom - topRoom - (reason.visible ? reason.height + spacing : 0))
        : Infinity
    // The card begins on the list's first screen but is cut there, so the list opens on it, once.
    property bool opensOnIt: false
    property bool openedOn: false
    FontMetrics {
        id: reasonMetrics
        font: reason.font
    }

    // Whether the session's line and the whole detail are inside the list's visible area.
    property bool subjectInSight: true
    function checkSight() {
        if (!viewport || viewport.height <= 0 || !card.visible)
            return
        // Positioners place their children late; the card's place must be the current one.
        for (let p = card.parent; p && p !== viewport; p = p.parent)
            if (typeof p.forceLayout === "function")
                p.forceLayout()
        var top = card.mapToItem(viewport.contentItem, 0, 0).y
        // The card is sized to be whole below what stands above it on the first screen when
        // it can be; else for its entry at the top of the list's view.
        const above = Math.max(0, top - leadIn)
        const least = reason.visible ? reasonMetrics.height + spacing : 0
        const fitsBelow = above + leadIn + least + leastDetail + spacing + actions.height + leadOut <= viewport.height
        topRoom = above < viewport.height && fitsBelow ? above : 0
        if (!follows && !openedOn && above < viewport.height / 2 && !fitsBelow)
            opensOnIt = true
        var first = top - subjectIn
        var last = top + detailView.y + detailView.height
        subjectInSight = first >= viewport.contentY - 0.5 && last <= viewport.contentY + viewport.height + 0.5
    }
    // Moved by the list only once the card has appeared in a list already shown, or grown.
    property bool follows: false

    // Moves the list so that the session's line, the card and its buttons are in view (the
    // session's line first, when not all fits).
    function reveal() {
        if (!viewport || !card.visible || viewport.height <= 0 || !(follows || opensOnIt))
            return
        // Positioners place their children late; the card's place must be the current one.
        for (let p = card.parent; p && p !== viewport; p = p.parent)
            if (typeof p.forceLayout === "function")
                p.forceLayout()
        const top = card.mapToItem(viewport.contentItem, 0, 0).y - leadIn
        const bottom = top + leadIn + card.height + leadOut
        let y = viewport.contentY
        if (bottom > y + viewport.height)
            y = bottom - viewport.height
        if (top < y)
            y = top
        y = Math.max(0, Math.min(y, viewport.contentHeight - viewport.height))
        if (y !== viewport.contentY)
            viewport.contentY = y
    }
    // After the change that calls for it has settled.
    Timer {
        id: revealSoon
        interval: 0
        onTriggered: {
            card.checkSight()
            card.reveal()
            if (card.opensOnIt) {
                card.opensOnIt = false
                card.openedOn = true
            }
            card.checkSight()
        }
    }
    Component.onCompleted: {
        viewport = findViewport()
        // A list that is being made opens at its top; one already shown shows the new card.
        follows = viewport !== null && !card.opening
        revealSoon.restart()
    }
    onExpandedChanged: if (expanded) follows = true
    onHeightChanged: revealSoon.restart()
    onVisibleChanged: revealSoon.restart()
    Connections {
        target: card.viewport
        function onContentHeightChanged() { revealSoon.restart() }
        function onHeightChanged() { revealSoon.restart() }
        function onContentYChanged() { card.checkSight() }
    }

    // The agent's own words for why it asks, when it gives them (Codex does).
    Text {
        id: reason
        objectName: "reason"
        visible: text.length > 0
        width: card.width - card.leftPadding
        text: card.pending.description
        textFormat: Text.PlainText
        color: card.muted
        font.pixelSize: 11
        wrapMode: Text.WrapAtWordBoundaryOrAnywhere
        maximumLineCount: card.reasonLines
        elide: Text.ElideRight
    }

    Flickable {
        id: detailView
        objectName: "detailView"
        width: card.width - card.leftPadding
        height: Math.min(detailArea.height, card.detailRoom)
        contentHeight: detailArea.height
        interactive: contentHeight > height
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ComponentHost {
            id: detailArea
            width: detailView.width
            followItemHeight: true
            sourceComponent: card.kind === "command" ? commandDetail : card.kind === "diff" ? diffDetail : textDetail
        }
    }

    Component {
        id: commandDetail
        Rectangle {
            id: commandFrame
            readonly property real lineHeight: command.lineCount > 0 ? command.contentHeight / command.lineCount : 15
            readonly property bool cut: !card.expanded && command.lineCount > 4
            height: commandClip.height + 16 + (cut ? moreLine.height : 0)
            radius: 8
            color: Qt.rgba(0, 0, 0, 0.5)
            Item {
                id: commandClip
                x: 8
                y: 8
                width: parent.width - 16
                height: card.expanded ? command.contentHeight : Math.min(command.contentHeight, commandFrame.lineHeight * 4)
                clip: true
                TextEdit {
                    id: command
                    objectName: "command"
                    width: parent.width
                    text: "$ " + card.detail.text
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.WrapAtWordBoundaryOrAnywhere
                    color: "white"
                    selectionColor: Qt.rgba(1, 1, 1, 0.25)
                    font.family: "monospace"
                    font.pixelSize: 12
                }
            }
            CutLine {
                id: moreLine
                anchors.top: commandClip.bottom
                anchors.topMargin: 2
                visible: commandFrame.cut
                count: command.lineCount - 4
                onShowAll: card.expanded = true
            }
        }
    }

    Component {
        id: textDetail
        Rectangle {
            height: text.height + 16
            radius: 8
            color: Qt.rgba(0, 0, 0, 0.5)
            Text {
                id: text
                objectName: "detailText"
                x: 8
                y: 8
                width: parent.width - 16
                text: card.detail.text
                color: "white"
                font.family: "monospace"
                font.pixelSize: 12
                wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                maximumLineCount: 3
                elide: Text.ElideRight
            }
        }
    }

    Component {
        id: diffDetail
        Rectangle {
            height: diffColumn.height + 4
            radius: 8
            color: Qt.rgba(0, 0, 0, 0.5)
            clip: true
            Column {
                id: diffColumn
                width: parent.width
                Text {
                    objectName: "diffFile"
                    leftPadding: 8
                    rightPadding: 8
                    topPadding: 4
                    bottomPadding: 4
                    width: parent.width
                    text: card.detail.file
                    color: card.muted
                    font.pixelSize: 11
                    font.weight: Font.Medium
                    elide: Text.ElideMiddle
                }
                Repeater {
                    model: card.detail.lines
                    delegate: Rectangle {
                        id: diffLine
                        required property diffLineItem modelData
                        objectName: "diffLine"
                        width: diffColumn.width
                        height: lineText.implicitHeight + 1
                        color: modelData.sign === "-" ? Qt.rgba(1, 0.27, 0.23, 0.14)
                             : diffLine.modelData.sign === "+" ? Qt.rgba(0.19, 0.82, 0.35, 0.12) : "transparent"
                        Text {
                            id: lineText
                            x: 8
                            y: 0.5
                            width: parent.width - 16
                            text: diffLine.modelData.sign + " " + diffLine.modelData.text
                            textFormat: Text.PlainText
                            color: diffLine.modelData.sign === "-" ? Qt.rgba(1, 0.55, 0.55, 1)
                                 : diffLine.modelData.sign === "+" ? Qt.rgba(0.55, 0.95, 0.60, 1) : card.muted
                            font.family: "monospace"
                            font.pixelSize: 11
                            elide: Text.ElideRight
                        }
                    }
                }
                CutLine {
                    visible: count > 0
                    count: card.detail.more
                    onShowAll: card.expanded = true
                }
            }
        }
    }

    RowLayout {
        id: actions
        objectName: "answerRow"
        width: card.width - card.leftPadding
        spacing: 8
        enabled: card.subjectInSight
        opacity: card.subjectInSight ? 1 : 0

        PillButton {
            objectName: "allow"
            title: "Allow"
            tint: "#30D158"
            fg: "black"
            onClicked: card.answer(0)
        }
        PillButton {
            objectName: "always"
            visible: card.alwaysLabel.length > 0
            title: "Always"
            tint: Qt.rgba(0.19, 0.82, 0.35, 0.35)
            fg: "white"
            tooltip: card.alwaysLabel
            onClicked: card.answer(1)
        }
        PillButton {
            objectName: "deny"
            title: "Deny"
            tint: Qt.rgba(1, 0.27, 0.23, 0.8)
            fg: "white"
            onClicked: card.answer(2)
        }
        Text {
            objectName: "alwaysCaption"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignRight
            text: card.alwaysCaption(card.alwaysLabel)
            visible: card.alwaysLabel.length > 0
            color: card.muted
            font.pixelSize: 10
            elide: Text.ElideMiddle
            maximumLineCount: 1
        }
        Item {
            visible: card.alwaysLabel.length === 0
            Layout.fillWidth: true
        }
        Item {
            objectName: "terminal"
            implicitWidth: terminalRow.implicitWidth
            implicitHeight: terminalRow.implicitHeight
            Row {
                id: terminalRow
                spacing: 4
                SymbolImage {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "terminal"
                    tint: card.muted
                    size: 11
                }
                Text {
                    text: "Terminal"
                    color: card.muted
                    font.pixelSize: 11
                }
            }
            MouseArea {
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: AgentStore.handBackById(card.session.id)
                PanelToolTip {
                    text: "Answer in the terminal instead"
                    delay: 600
                }
            }
        }
    }
}
