pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Shapes
import Halvane

// The Focus tab: the clock in its ring on the left, the timer's controls on the right. It holds
// no timer state; every value comes from FocusStore.
Item {
    id: view
    readonly property bool stopwatch: FocusStore.mode === FocusStore.Stopwatch
    readonly property bool rest: FocusStore.phase === FocusStore.Rest
    readonly property color tint: stopwatch ? "#64D2FF" : rest ? "#63E6E2" : "#FF9F0A"
    readonly property int clock: stopwatch ? FocusStore.elapsed : FocusStore.remaining
    readonly property color muted: Qt.rgba(1, 1, 1, 0.55)
    readonly property list<int> lengths: [15, 25, 50]

    Component.onCompleted: {
        if (FocusStore.shortcuts.length === 0)
            FocusStore.loadShortcuts()
    }

    Row {
        anchors.centerIn: parent
        spacing: 26

        // The dial.
        Item {
            id: dial
            objectName: "dial"
            width: 172
            height: 172
            anchors.verticalCenter: parent.verticalCenter

            // The glow: the tint fading out from the centre, brighter while the clock runs.
            Shape {
                id: glow
                anchors.fill: parent
                property real strength: FocusStore.running ? 0.22 : 0.08
                Behavior on strength { NumberAnimation { duration: 400; easing.type: Easing.InOutQuad } }
                ShapePath {
                    strokeWidth: -1
                    fillGradient: RadialGradient {
                        centerX: dial.width / 2
                        centerY: dial.height / 2
                        centerRadius: 95
                        focalX: centerX
                        focalY: centerY
                        focalRadius: 10
                        GradientStop { position: 0; color: Qt.rgba(view.tint.r, view.tint.g, view.tint.b, glow.strength) }
                        GradientStop { position: 1; color: "transparent" }
                    }
                    PathLine { x: dial.width; y: 0 }
                    PathLine { x: dial.width; y: dial.height }
                    PathLine { x: 0; y: dial.height }
                    PathLine { x: 0; y: 0 }
                }
            }
            Ring {
                objectName: "focusRing"
                anchors.fill: parent
                anchors.margins: 12
                // The dial follows its clock evenly: each second's step takes 0.3 s at one pace.
                property real progress: FocusStore.progress
                Behavior on progress { NumberAnimation { duration: 300; easing.type: Easing.Linear } }
                springs: false
                value: progress
                color: view.tint
                lineWidth: 9
            }
            Column {
                anchors.centerIn: parent
                spacing: 2
                // Every digit in a cell of the widest digit's width, so the clock keeps its
                // width and place as it counts.
                Row {
                    id: clockFace
                    objectName: "clock"
                    anchors.horizontalCenter: parent.horizontalCenter
                    property string text: FocusStore.clockText(view.clock)
                    FontMetrics {
                        id: clockMetrics
                        font.pixelSize: view.clock < 3600 ? 36 : 28
                        font.weight: Font.Light
                    }
                    readonly property real digitWidth: {
                        var widest = 0
                        for (var d = 0; d <= 9; ++d)
                            widest = Math.max(widest, clockMetrics.advanceWidth(String(d)))
                        return Math.ceil(widest)
                    }
                    // A digit that changes rolls: the old one leaves and the new one comes in
                    // from the side the count runs to, down in the timer and up in the stopwatch.
                    Repeater {
                        model: clockFace.text.length
                        delegate: Item {
                            id: cell
                            required property int index
                            readonly property string character: clockFace.text.charAt(index)
                            readonly property bool digit: character >= "0" && character <= "9"
                            property string shown: character
                            property string leaving: ""
                            objectName: "clockCharacter"
                            width: digit ? clockFace.digitWidth : incoming.implicitWidth
                            height: incoming.implicitHeight
                            onCharacterChanged: {
                                var was = shown
                                shown = character
                                if (!view.visible || was === character)
                                    return
                                leaving = was
                                // Read from the store: a mode switch changes the text before the
                                // view hears of the new mode.
                                roll.travel = height * 0.45 * (FocusStore.mode === FocusStore.Stopwatch ? -1 : 1)
                                roll.restart()
                            }
                            Text {
                                id: incoming
                                objectName: "clockDigit"
                                width: parent.width
                                horizontalAlignment: Text.AlignHCenter
                                text: cell.shown
                                color: "white"
                                font: clockMetrics.font
                            }
                            Text {
                                id: outgoing
                                width: parent.width
                                horizontalAlignment: Text.AlignHCenter
                                text: cell.leaving
                                color: "white"
                                opacity: 0
                                font: clockMetrics.font
                            }
                            ParallelAnimation {
                                id: roll
                                property real travel: 0
                                NumberAnimation { target: incoming; property: "y"; from: -roll.travel; to: 0; duration: 300; easing.type: Easing.OutCubic }
                                NumberAnimation { target: incoming; property: "opacity"; from: 0; to: 1; duration: 300; easing.type: Easing.OutCubic }
                                NumberAnimation { target: outgoing; property: "y"; from: 0; to: roll.travel; duration: 300; easing.type: Easing.OutCubic }
                                NumberAnimation { target: outgoing; property: "opacity"; from: 1; to: 0; duration: 300; easing.type: Easing.OutCubic }
                            }
                        }
                    }
                }
                Text {
                    objectName: "phase"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: (view.stopwatch ? "Stopwatch" : view.rest ? "Break" : "Focus").toUpperCase()
                    color: view.tint
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                    font.letterSpacing: 0.6
                }
                Text {
                    objectName: "bonus"
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: FocusStore.bonus >= 1 && !view.stopwatch
                    text: "+" + FocusStore.bonus + " min"
                    color: view.muted
                    font.pixelSize: 10
                    font.weight: Font.DemiBold
                }
            }
        }

        // The controls.
        Column {
            id: controls
            anchors.verticalCenter: parent.verticalCenter
            spacing: 12

            Row {
                spacing: 8
                Pressable {
                    id: startButton
                    objectName: "startPause"
                    implicitWidth: startLabel.implicitWidth + 32
                    implicitHeight: startLabel.implicitHeight + 16
                    onClicked: FocusStore.running ? FocusStore.pause() : FocusStore.start()
                    Rectangle {
                        width: startButton.implicitWidth
                        height: startButton.implicitHeight
                        radius: height / 2
                        color: view.tint
                        Row {
                            id: startLabel
                            anchors.centerIn: parent
                            spacing: 5
                            SymbolImage {
                                id: startSymbol
                                objectName: "startSymbol"
                                anchors.verticalCenter: parent.verticalCenter
                                name: FocusStore.running ? "pause.fill" : "play.fill"
                                size: 12
                                tint: "black"
                                // The symbol swaps by shrinking away and the new one growing in.
                                Behavior on name {
                                    enabled: view.visible
                                    SequentialAnimation {
                                        ParallelAnimation {
                                            NumberAnimation { target: startSymbol; property: "scale"; to: 0.4; duration: 90; easing.type: Easing.InQuad }
                                            NumberAnimation { target: startSymbol; property: "opacity"; to: 0; duration: 90 }
                                        }
                                        PropertyAction { target: startSymbol; property: "name" }
                                        ParallelAnimation {
                                            NumberAnimation { target: startSymbol; property: "scale"; to: 1; duration: 180; easing.type: Easing.OutBack }
                                            NumberAnimation { target: startSymbol; property: "opacity"; to: 1; duration: 120 }
                                        }
                                    }
                                }
                            }
                            Text {
                                text: FocusStore.running ? "Pause" : "Start"
                                color: "black"
                                font.pixelSize: 13
                                font.weight: Font.DemiBold
                            }
                        }
                    }
                }
                FocusIconButton {
                    objectName: "addFive"
                    visible: !view.stopwatch
                    symbol: "goforward.plus"
                    help: "Add 5 minutes"
                    onClicked: FocusStore.addFive()
                }
                FocusIconButton {
                    objectName: "reset"
                    // Off while the timer stands at its start: there is nothing to put back.
                    enabled: FocusStore.running || FocusStore.elapsed > 0 || FocusStore.bonus > 0
                             || FocusStore.remaining !== FocusStore.total
                    opacity: enabled ? 1 : 0.4
                    symbol: "arrow.counterclockwise"
                    help: "Reset"
                    onClicked: FocusStore.reset()
                }
                FocusIconButton {
                    objectName: "skip"
                    visible: !view.stopwatch
                    symbol: "forward.end.fill"
                    help: "Skip to " + (view.rest ? "focus" : "break")
                    onClicked: {
                        FocusStore.pause()
                        FocusStore.advance()
                    }
                }
            }

            Row {
                spacing: 10
                FocusSegmented {
                    objectName: "modeControl"
                    labels: ["Timer", "Stopwatch"]
                    selectedIndex: view.stopwatch ? 1 : 0
                    onPicked: index => FocusStore.mode = index === 1 ? FocusStore.Stopwatch : FocusStore.Timer
                }
                FocusSegmented {
                    objectName: "lengthControl"
                    visible: !view.stopwatch
                    labels: ["15", "25", "50"]
                    selectedIndex: FocusStore.focusMinutes === 15 ? 0 : FocusStore.focusMinutes === 25 ? 1 : FocusStore.focusMinutes === 50 ? 2 : -1
                    onPicked: index => FocusStore.focusMinutes = view.lengths[index]
                }
                Text {
                    visible: !view.stopwatch
                    anchors.verticalCenter: parent.verticalCenter
                    text: "min"
                    color: view.muted
                    font.pixelSize: 11
                }
            }

            Row {
                spacing: 8
                FocusMenuButton {
                    objectName: "soundMenu"
                    symbol: FocusStore.sound === FocusStore.Off ? "speaker.slash" : "waveform"
                    title: FocusStore.sound === FocusStore.Off ? "Sound" : FocusStore.soundNames[FocusStore.sound]
                    inUse: FocusStore.sound !== FocusStore.Off
                    help: "Background noise while a focus session runs"
                    onClicked: soundMenu.popup()
                    NotchMenu {
                        id: soundMenu
                        // Items of the menu itself, which closes as one is picked.
                        Instantiator {
                            model: FocusStore.soundNames
                            delegate: NotchMenuItem {
                                id: soundItem
                                required property string modelData
                                required property int index
                                text: (soundItem.index === FocusStore.sound ? "✓ " : "") + soundItem.modelData
                                onTriggered: FocusStore.sound = soundItem.index
                            }
                            onObjectAdded: (index, object) => soundMenu.insertItem(index, object)
                            onObjectRemoved: (index, object) => soundMenu.removeItem(object)
                        }
                    }
                }
                Slider {
                    objectName: "volume"
                    visible: FocusStore.sound !== FocusStore.Off
                    anchors.verticalCenter: parent.verticalCenter
                    width: 70
                    from: 0
                    to: 1
                    value: FocusStore.volume
                    onMoved: FocusStore.volume = value
                }
                FocusMenuButton {
                    objectName: "scriptsMenu"
                    readonly property bool on: FocusStore.startShortcut.length > 0 || FocusStore.endShortcut.length > 0
                    symbol: "square.2.layers.3d"
                    title: on ? "Scripts on" : "Scripts"
                    inUse: on
                    help: "Run one of your scripts (~/.halvane/shortcuts), e.g. turn on Do Not Disturb"
                    onClicked: scriptsMenu.popup()
                    NotchMenu {
                        id: scriptsMenu
                        ScriptSection {
                            heading: "When focus starts"
                            atStart: true
                            onDone: scriptsMenu.close()
                        }
                        MenuSeparator {}
                        ScriptSection {
                            heading: "When focus ends"
                            atStart: false
                            onDone: scriptsMenu.close()
                        }
                    }
                }
            }

            Row {
                id: dots
                objectName: "dots"
                visible: !view.stopwatch
                spacing: 5
                Repeater {
                    model: 4
                    delegate: Rectangle {
                        id: dot
                        required property int index
                        anchors.verticalCenter: parent.verticalCenter
                        width: 7
                        height: 7
                        radius: 3.5
                        color: FocusStore.dotLit(dot.index, FocusStore.completed) ? view.tint : Qt.rgba(1, 1, 1, 0.15)
                    }
                }
                Text {
                    objectName: "dotsText"
                    // What the tab leaves beside the dial and the four dots; the rest ends in "…".
                    width: Math.max(0, Math.min(implicitWidth, view.width - dial.width - 26 - 4 * (7 + dots.spacing)))
                    leftPadding: 4
                    text: FocusStore.completed + " done today · long break every 4 · pauses when your computer sleeps"
                    color: view.muted
                    font.pixelSize: 11
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
        }
    }
}
