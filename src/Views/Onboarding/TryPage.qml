import QtQuick
import Halvane

// Step 2: open the real notch once, by pointing at it or with the global key, while a drawn
// pointer shows the way on a miniature. The first opening seen here ticks both tasks.
Item {
    id: page
    required property OnboardingFlow flow
    property bool animated: true

    // The pointer's trip up to the notch (0 at rest, 1 at the notch), stepped by the shared clock
    // at 20 steps a second over 1.1 s: an animation would draw the whole window 60 times a second.
    property real trip: 0
    readonly property real goal: tasks.pointer ? 1 : 0
    property bool moving: false
    onGoalChanged: moving = true
    AnimationClock {
        interval: 50
        running: page.moving && !tasks.opened
        onStep: {
            var stride = 50 / 1100
            page.trip = page.goal > page.trip ? Math.min(page.goal, page.trip + stride) : Math.max(page.goal, page.trip - stride)
            if (page.trip === page.goal)
                page.moving = false
        }
    }

    TryTasks {
        id: tasks
        session: page.flow.session
        running: page.animated
    }

    Row {
        anchors.verticalCenter: parent.verticalCenter
        x: 50
        spacing: 40

        Column {
            width: 380
            anchors.verticalCenter: parent.verticalCenter
            spacing: 18
            Column {
                width: parent.width
                spacing: 6
                Text {
                    text: tasks.opened ? "You've got it." : "Now try it"
                    color: "white"
                    font.pixelSize: 30
                    font.bold: true
                }
                Text {
                    width: parent.width
                    wrapMode: Text.WordWrap
                    text: tasks.opened ? "That's all there is to it. It closes by itself when you move away."
                                       : "Your notch is ready. Open it the way you'll use it every day."
                    color: Qt.rgba(1, 1, 1, 0.65)
                    font.pixelSize: 14
                }
            }
            Column {
                width: parent.width
                spacing: 10
                TaskRow {
                    done: tasks.opened
                    symbol: "cursorarrow.motionlines"
                    title: "Move your pointer up to the notch"
                    detail: "It opens on its own"
                }
                TaskRow {
                    // Offered only while the app holds the key: another program may have it.
                    visible: NotchModel.toggleKeyHeld
                    done: tasks.opened
                    symbol: "keyboard"
                    title: "Or press Ctrl+Alt+Space"
                    detail: "From any app; press again to close"
                }
                TaskRow {
                    symbol: "arrow.down.doc"
                    title: "Later: drag a file onto it"
                    detail: "Convert, compress, make a GIF, copy text…"
                    optional: true
                }
            }
        }

        MiniScreen {
            width: 380
            height: 270
            anchors.verticalCenter: parent.verticalCenter
            MiniNotch {
                anchors.horizontalCenter: parent.horizontalCenter
                stage: tasks.opened ? MiniNotchStages.Opened : tasks.pointer ? MiniNotchStages.Open : MiniNotchStages.Idle
                tabs: page.flow.chosenTabs
            }
            SymbolImage {
                visible: !tasks.opened
                readonly property real eased: page.trip < 0.5 ? 2 * page.trip * page.trip : 1 - Math.pow(2 - 2 * page.trip, 2) / 2
                x: parent.width / 2 + 70 - 62 * eased
                y: 140 - 122 * eased
                name: "cursorarrow"
                size: 22
            }
        }
    }
}
