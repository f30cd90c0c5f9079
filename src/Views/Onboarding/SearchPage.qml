import QtQuick
import Halvane

// Step 3: open the real command bar and get an answer from it, while a miniature bar types its
// examples. Each task ticks once, on a change seen while the page is shown.
Item {
    id: page
    required property OnboardingFlow flow
    property bool animated: true

    SearchTasks {
        id: tasks
        session: page.flow.session
    }

    Row {
        anchors.verticalCenter: parent.verticalCenter
        x: 50
        spacing: 36

        Column {
            width: 390
            anchors.verticalCenter: parent.verticalCenter
            spacing: 18
            Column {
                width: parent.width
                spacing: 6
                Text {
                    text: tasks.bothDone ? "Now you know the shortcut." : "Find anything by typing"
                    color: "white"
                    font.pixelSize: 30
                    font.bold: true
                }
                Text {
                    width: parent.width
                    wrapMode: Text.WordWrap
                    text: "No need to remember where things live. Open the notch and type: tabs, actions, agents, clipboard, even sums."
                    color: Qt.rgba(1, 1, 1, 0.65)
                    font.pixelSize: 14
                }
            }
            Column {
                width: parent.width
                spacing: 10
                TaskRow {
                    done: tasks.opened
                    symbol: "magnifyingglass"
                    // The key is named only while the app holds it.
                    title: NotchModel.toggleKeyHeld ? "Press Ctrl+Alt+Space and type a few letters"
                                                    : "Open the notch and type a few letters"
                    detail: "Try “quick”. Ctrl+K works too"
                }
                TaskRow {
                    done: tasks.answered
                    symbol: "equal.circle"
                    title: "Type a quick sum"
                    detail: "Try “15% of 240” or “20 usd to inr”"
                }
            }
        }

        MiniScreen {
            width: 380
            height: 270
            anchors.verticalCenter: parent.verticalCenter
            MiniCommandBar {
                anchors.horizontalCenter: parent.horizontalCenter
                animated: page.animated
            }
        }
    }
}
