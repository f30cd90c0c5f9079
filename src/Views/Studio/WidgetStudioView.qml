pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Halvane

// The Widget Studio inside the open notch: describe a widget in one sentence, pick the agent,
// follow the build on a timeline, then try the result, refine it or start over. Everything it
// shows is WidgetBuilder's state; closing it never stops a build.
Item {
    id: studio
    readonly property int phase: WidgetBuilder.phase
    readonly property bool composing: phase === BuilderPhases.BuilderPhase.composing
    readonly property bool running: phase === BuilderPhases.BuilderPhase.running
    readonly property bool ended: phase === BuilderPhases.BuilderPhase.finished || phase === BuilderPhases.BuilderPhase.failed
    readonly property bool editing: WidgetBuilder.target.length > 0
    readonly property bool galleryShown: composing && WidgetBuilder.showGallery && !editing
    readonly property builderAgent agent: WidgetBuilder.agent
    readonly property var ideas: [
        "My open GitHub PRs waiting for review",
        "Bitcoin price with a 24h chart",
        "Is my website up? Ping it every minute",
        "Today's weather where I am",
        "Latest Vercel deploy status",
        "Largest folders in ~/Downloads"
    ]
    readonly property bool canBuild: WidgetBuilder.prompt.replace(/^[ \t]+|[ \t]+$/g, "").length > 0 && WidgetBuilder.hasAgent
    readonly property var resultWidget: {
        void CustomWidgetStore.widgets // follows the list as the new widget lands in it
        return CustomWidgetStore.widget(WidgetBuilder.result)
    }

    // Stays without type annotations: compiled ahead of time, reading the widget it looks up
    // crashes Qt 6.4.
    function widgetTitle(name) {
        const w = CustomWidgetStore.widget(name)
        return w ? w.title : name
    }

    readonly property string title: {
        switch (phase) {
        case BuilderPhases.BuilderPhase.composing:
            return editing ? "Edit “" + widgetTitle(WidgetBuilder.target) + "”" : "Add a widget"
        case BuilderPhases.BuilderPhase.running:
            return editing ? "Editing " + widgetTitle(WidgetBuilder.target) + "…" : "Building your widget…"
        case BuilderPhases.BuilderPhase.finished:
            return WidgetBuilder.result.length ? "“" + widgetTitle(WidgetBuilder.result) + "” is ready" : "Done"
        }
        return "Didn't finish"
    }

    function focusField() {
        if (composing && !galleryShown)
            requestField.takeFocus()
        else if (ended && refine.visible)
            refine.takeFocus()
    }

    function twoDigits(n: int): string { return (n < 10 ? "0" : "") + n }
    function elapsed(now: date): string {
        const started = WidgetBuilder.started
        const seconds = Math.max(0, Math.floor((now - started) / 1000))
        return twoDigits(Math.floor(seconds / 60)) + ":" + twoDigits(seconds % 60)
    }

    // Focus moves once the current round of events is through, when the field can take it.
    Timer { id: focusSoon; interval: 0; onTriggered: studio.focusField() }

    Component.onCompleted: {
        if (composing || phase === BuilderPhases.BuilderPhase.finished)
            focusSoon.start()
        WidgetBuilder.markSeen()
    }

    // MARK: top bar
    RowLayout {
        id: topBar
        x: 6
        width: parent.width - 12
        height: 24
        spacing: 8

        SymbolImage {
            name: "wand.and.stars"
            size: 12
            tint: "#AF52DE"
        }
        Text {
            objectName: "studioTitle"
            text: studio.title
            color: "white"
            font.pixelSize: 13
            font.weight: Font.DemiBold
            elide: Text.ElideRight
            Layout.maximumWidth: 300
        }
        Rectangle {
            id: clockPill
            visible: studio.running && !isNaN(WidgetBuilder.started.getTime())
            implicitWidth: clock.implicitWidth + 12
            implicitHeight: clock.implicitHeight + 4
            radius: height / 2
            color: Qt.rgba(1, 1, 1, 0.07)
            property date now: new Date()
            Timer {
                running: parent.visible
                repeat: true
                interval: 1000
                triggeredOnStart: true
                onTriggered: clockPill.now = new Date()
            }
            Text {
                id: clock
                anchors.centerIn: parent
                text: studio.elapsed(clockPill.now)
                color: Qt.rgba(1, 1, 1, 0.55)
                font.pixelSize: 11
                font.weight: Font.Medium
            }
        }
        Rectangle { // mode switch
            visible: studio.composing && !studio.editing
            Layout.leftMargin: 6
            implicitWidth: modes.implicitWidth + 4
            implicitHeight: modes.implicitHeight + 4
            radius: height / 2
            color: Qt.rgba(1, 1, 1, 0.06)
            Rectangle { // the highlight slides to the mode that is on
                readonly property Item on: WidgetBuilder.showGallery ? galleryMode : aiMode
                x: 2 + on.x
                y: 2
                width: on.width
                height: on.height
                radius: height / 2
                color: Qt.rgba(1, 1, 1, 0.16)
                Behavior on x { SpringAnimation { spring: 5; damping: 0.86 } }
                Behavior on width { SpringAnimation { spring: 5; damping: 0.86 } }
            }
            Row {
                id: modes
                x: 2
                y: 2
                spacing: 2
                StudioModeButton {
                    id: galleryMode
                    title: "Gallery"
                    symbol: "square.grid.2x2"
                    on: WidgetBuilder.showGallery
                    onClicked: WidgetBuilder.showGallery = true
                }
                StudioModeButton {
                    id: aiMode
                    objectName: "buildWithAI"
                    title: "Build with AI"
                    symbol: "sparkles"
                    on: !WidgetBuilder.showGallery
                    onClicked: {
                        WidgetBuilder.showGallery = false
                        focusSoon.start()
                    }
                }
            }
        }
        Item { Layout.fillWidth: true }
        PillButton {
            visible: studio.ended
            title: "New widget"
            tint: Qt.rgba(1, 1, 1, 0.08)
            fg: "white"
            onClicked: {
                WidgetBuilder.reset()
                WidgetBuilder.target = ""
                focusSoon.start()
            }
        }
        Rectangle {
            implicitWidth: 22
            implicitHeight: 22
            radius: 11
            color: Qt.rgba(1, 1, 1, 0.09)
            scale: closeArea.pressed ? 0.92 : 1
            SymbolImage {
                anchors.centerIn: parent
                name: "xmark"
                size: 9.5
                tint: Qt.rgba(1, 1, 1, 0.7)
            }
            MouseArea {
                id: closeArea
                anchors.fill: parent
                hoverEnabled: true
                onClicked: WidgetBuilder.isOpen = false
            }
            PanelToolTip {
                text: studio.running ? "Hide. The build keeps going; the notch tells you when it's ready." : "Back to tabs"
                delay: 600
            }
        }
    }

    // MARK: content, one face per phase
    Item {
        id: content
        anchors.top: topBar.bottom
        anchors.topMargin: 10
        width: parent.width
        height: parent.height - y

        ComponentHost {
            anchors.fill: parent
            active: studio.galleryShown
            opacity: active ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 220 } }
            sourceComponent: GalleryView {}
        }

        // The composer.
        Item {
            id: composer
            anchors.fill: parent
            visible: opacity > 0
            opacity: studio.composing && !studio.galleryShown ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 220 } }

            NotchField {
                id: requestField
                objectName: "requestField"
                width: parent.width
                icon: "sparkles"
                placeholder: studio.editing ? "What should change?" : "Describe what it should show…"
                tint: "#AF52DE"
                text: WidgetBuilder.prompt
                onTextChanged: WidgetBuilder.prompt = text
                onSubmitted: WidgetBuilder.build()
                onFocusedChanged: if (focused) WidgetBuilder.keepNotchOpen()
            }
            Text {
                anchors.top: requestField.bottom
                anchors.topMargin: 12
                visible: studio.editing
                width: parent.width
                wrapMode: Text.Wrap
                text: "Your agent edits the widget, checks it and previews it. Nothing else on your computer changes."
                color: Qt.rgba(1, 1, 1, 0.55)
                font.pixelSize: 12
            }
            Column {
                anchors.top: requestField.bottom
                anchors.topMargin: 12
                visible: !studio.editing
                width: parent.width
                spacing: 6
                Text {
                    text: "IDEAS"
                    color: Qt.rgba(1, 1, 1, 0.55)
                    font.pixelSize: 10
                    font.weight: Font.DemiBold
                    font.letterSpacing: 0.6
                }
                FlowChips {
                    width: parent.width
                    items: studio.ideas
                    onTapped: item => {
                        WidgetBuilder.prompt = item
                        requestField.takeFocus()
                    }
                }
            }
            RowLayout {
                anchors.bottom: parent.bottom
                width: parent.width
                spacing: 10
                StudioAgentPicker {}
                Item { Layout.fillWidth: true }
                Text {
                    text: "Runs in the background"
                    color: Qt.rgba(1, 1, 1, 0.55)
                    font.pixelSize: 11
                }
                StudioBuildButton {
                    title: studio.editing ? "Apply" : "Build"
                    enabled: studio.canBuild
                    onClicked: WidgetBuilder.build()
                }
            }
        }

        // The progress screen: the timeline, and beside it the result once the run is over.
        Item {
            id: progress
            anchors.fill: parent
            visible: opacity > 0
            opacity: studio.composing ? 0 : 1
            Behavior on opacity { NumberAnimation { duration: 220 } }

            Item {
                id: timelineColumn
                width: studio.running ? parent.width : Math.min(260, parent.width)
                height: parent.height
                Behavior on width { SpringAnimation { spring: 4; damping: 0.86 } }
                NotchSurface {
                    anchors.fill: parent
                    radius: 14
                }
                ListView {
                    id: timeline
                    objectName: "timeline"
                    x: 10
                    y: 10
                    width: parent.width - 20
                    height: parent.height - 20 - (working.visible ? working.height + 8 : 0)
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    model: WidgetBuilder.steps
                    delegate: StepRow {
                        required property int index
                        width: timeline.width
                        first: index === 0
                        last: index === timeline.count - 1
                        running: studio.running
                    }
                    onCountChanged: if (count > 0) toEndSoon.start()
                    Timer { id: toEndSoon; interval: 0; onTriggered: timeline.positionViewAtEnd() }
                    // A new step rises in from below as it fades in.
                    add: Transition {
                        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 250 }
                        NumberAnimation { property: "y"; from: ViewTransition.destination.y + 10; duration: 250; easing.type: Easing.OutQuad }
                    }
                }
                RowLayout {
                    id: working
                    visible: studio.running
                    x: 10
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: 10
                    width: parent.width - 20
                    spacing: 8
                    AgentIcon {
                        visible: WidgetBuilder.hasAgent
                        kind: WidgetBuilder.hasAgent ? studio.agent.kind : "other"
                        size: 16
                    }
                    Text {
                        Layout.fillWidth: true
                        text: (WidgetBuilder.hasAgent ? studio.agent.name : "Your agent")
                              + " is working. You can close the notch; it'll tell you when the widget is ready."
                        color: Qt.rgba(1, 1, 1, 0.55)
                        font.pixelSize: 11
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                    }
                    PillButton {
                        title: "Watch in terminal"
                        tint: Qt.rgba(1, 1, 1, 0.08)
                        fg: "white"
                        PanelToolTip {
                            text: "Stop the background run and continue in a terminal"
                            delay: 600
                        }
                        onClicked: {
                            WidgetBuilder.cancel()
                            WidgetBuilder.openInTerminal()
                        }
                    }
                    PillButton {
                        title: "Cancel"
                        tint: Qt.rgba(1, 0.23, 0.19, 0.25)
                        fg: "white"
                        onClicked: WidgetBuilder.cancel()
                    }
                }
            }

            Item {
                id: resultColumn
                visible: opacity > 0
                opacity: studio.ended ? 1 : 0
                x: timelineColumn.width + 12 + (studio.ended ? 0 : 24)
                width: parent.width - timelineColumn.width - 12
                height: parent.height
                Behavior on opacity { NumberAnimation { duration: 220 } }

                ComponentHost {
                    id: previewLoader
                    active: studio.phase === BuilderPhases.BuilderPhase.finished && studio.resultWidget !== null
                    width: parent.width
                    height: parent.height - below.height - 8
                    sourceComponent: ResultPreview { widget: studio.resultWidget }
                }
                Item { // the failure card
                    visible: studio.phase === BuilderPhases.BuilderPhase.failed
                    width: parent.width
                    height: parent.height - below.height - 8
                    NotchSurface {
                        anchors.fill: parent
                        radius: 14
                        tint: "#FF9500"
                    }
                    Column {
                        x: 12
                        y: 12
                        width: parent.width - 24
                        spacing: 8
                        Row {
                            spacing: 6
                            SymbolImage {
                                anchors.verticalCenter: parent.verticalCenter
                                name: "exclamationmark.triangle.fill"
                                size: 12.5
                                tint: "#FF9500"
                            }
                            Text {
                                text: "The widget isn't finished"
                                color: "#FF9500"
                                font.pixelSize: 13
                                font.weight: Font.DemiBold
                            }
                        }
                        Text {
                            objectName: "failureMessage"
                            width: parent.width
                            text: WidgetBuilder.failure
                            color: Qt.rgba(1, 1, 1, 0.55)
                            font.pixelSize: 12
                            wrapMode: Text.Wrap
                            maximumLineCount: 5
                            elide: Text.ElideRight
                        }
                    }
                    PillButton {
                        x: 12
                        anchors.bottom: parent.bottom
                        anchors.bottomMargin: 12
                        title: "Continue in terminal"
                        tint: Qt.rgba(1, 1, 1, 0.12)
                        fg: "white"
                        onClicked: WidgetBuilder.openInTerminal()
                    }
                }
                Item {
                    id: below
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: secrets.item ? secrets.height : refine.height
                    visible: studio.ended && (studio.phase === BuilderPhases.BuilderPhase.failed || studio.resultWidget !== null)
                    ComponentHost {
                        id: secrets
                        width: parent.width
                        followItemHeight: true
                        active: studio.phase === BuilderPhases.BuilderPhase.finished && WidgetBuilder.missingSecrets.length > 0
                        sourceComponent: SecretPrompt {
                            objectName: "secretPrompt"
                            names: WidgetBuilder.missingSecrets
                            onSaved: if (studio.resultWidget) studio.resultWidget.run()
                        }
                    }
                    // The field stands in for the prompt whenever no prompt shows, so the face
                    // never ends with neither.
                    NotchField {
                        id: refine
                        objectName: "refineField"
                        visible: !secrets.item
                        width: parent.width
                        icon: "arrow.triangle.2.circlepath"
                        placeholder: "Refine it… e.g. “make it a chart”"
                        tint: "#AF52DE"
                        text: WidgetBuilder.prompt
                        onTextChanged: WidgetBuilder.prompt = text
                        onSubmitted: WidgetBuilder.build()
                        onFocusedChanged: if (focused) WidgetBuilder.keepNotchOpen()
                        trailing: Text {
                            visible: WidgetBuilder.prompt.length > 0
                            text: "↵"
                            color: "#AF52DE"
                            font.pixelSize: 11
                            font.bold: true
                        }
                    }
                }
            }
        }
    }
}
