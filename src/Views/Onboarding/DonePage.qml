pragma ComponentBehavior: Bound
import QtQuick
import Halvane

// Step 5: the notch is set up. Counts and names the chosen tabs, offers launch at login, and
// ends the flow with or without opening the notch.
Item {
    id: page
    required property OnboardingFlow flow
    property bool animated: true
    property bool appeared: !animated
    Component.onCompleted: appeared = true

    LaunchAtLogin {
        id: login
        session: page.flow.session
    }

    // Centred in the page, never nearer its top than the other pages' titles; the circle's
    // spring stays inside that margin.
    Column {
        anchors.horizontalCenter: parent.horizontalCenter
        y: Math.max(32, (page.height - height) / 2)
        spacing: 14

        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 116
            height: 116
            Rectangle {
                anchors.centerIn: parent
                width: 116
                height: 116
                radius: 58
                color: Qt.rgba(0.19, 0.82, 0.35, 0.12)
                scale: page.appeared ? 1 : 0.4
                Behavior on scale { SpringAnimation { spring: 3; damping: 0.3 } }
            }
            SymbolImage {
                anchors.centerIn: parent
                name: "checkmark.circle.fill"
                size: 54
                tint: "#30d158"
            }
        }
        Column {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 6
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "You're all set"
                color: "white"
                font.pixelSize: 32
                font.bold: true
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Your notch has " + page.flow.chosenTabs.length + " tabs. Point at it whenever you need them."
                color: Qt.rgba(1, 1, 1, 0.65)
                font.pixelSize: 14
            }
        }
        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 520
            height: chips.implicitHeight
            FlowLayout {
                id: chips
                // The block of lines is as wide as its widest line, centred in the 520.
                available: 520
                x: (520 - implicitWidth) / 2
                width: implicitWidth
                spacing: 6
                Repeater {
                    model: page.flow.chosenTabs
                    delegate: TabChip {
                        required property string modelData
                        tabKey: modelData
                        fontSize: 12
                        padX: 10
                        padY: 5
                    }
                }
            }
        }
        // The app's own switch with a light label, which reads on the dark backdrop; a tap on
        // the label (or Space on it, from the keyboard) flips it too.
        Row {
            visible: login.available
            anchors.horizontalCenter: parent.horizontalCenter
            topPadding: 4
            spacing: 6
            SettingsToggle {
                id: loginToggle
                objectName: "launchAtLogin"
                anchors.verticalCenter: parent.verticalCenter
                isOn: login.on
                onToggled: login.on = isOn
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "Open Halvane when I log in"
                color: "white"
                font.pixelSize: 13
                KeyTap {
                    ringRadius: 4
                    onClicked: login.on = !login.on
                }
            }
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 12
            GlassButton {
                large: true
                labelWidth: 90 - 40
                text: "Close"
                onClicked: page.flow.finish(false)
            }
            GlassButton {
                prominent: true
                large: true
                labelWidth: 170 - 40
                text: "Open my notch"
                symbol: "arrow.up"
                onClicked: page.flow.finish(true)
            }
        }
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: hint.implicitWidth + 24
            height: hint.implicitHeight + 12
            radius: height / 2
            color: Qt.rgba(1, 1, 1, 0.08)
            Row {
                id: hint
                anchors.centerIn: parent
                spacing: 6
                SymbolImage { anchors.verticalCenter: parent.verticalCenter; name: "magnifyingglass"; size: 11; tint: Qt.rgba(1, 1, 1, 0.8) }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    // The key is named only while the app holds it.
                    text: NotchModel.toggleKeyHeld ? "Anything, anytime: press Ctrl+Alt+Space, then just type."
                                                   : "Anything, anytime: open the notch, then just type."
                    color: Qt.rgba(1, 1, 1, 0.8)
                    font.pixelSize: 13
                    font.weight: Font.Medium
                }
            }
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Change tabs anytime in Settings › Tabs & Widgets. "
                  + (page.flow.session ? page.flow.session.rerunHint : "Rerun this from the tray icon.")
            color: Qt.rgba(1, 1, 1, 0.4)
            font.pixelSize: 12
        }
    }
}
