import QtQuick
import Halvane

// Step 0: the greeting on the left, and on the right a miniature desktop whose notch plays the
// five-beat demonstration for as long as the page is shown.
Item {
    id: page
    required property OnboardingFlow flow
    property bool animated: true // false draws the page settled, for renders

    WelcomeBeats {
        id: beats
        running: page.animated
    }
    property bool appeared: !animated
    Component.onCompleted: appeared = true

    Row {
        anchors.verticalCenter: parent.verticalCenter
        x: 50
        spacing: 30

        Column {
            width: 360
            anchors.verticalCenter: parent.verticalCenter
            spacing: 18
            opacity: page.appeared ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 600; easing.type: Easing.OutCubic } }

            Image {
                width: 64
                height: 64
                sourceSize.width: 128
                sourceSize.height: 128
                source: "qrc:/app/io.halvane.Halvane.svg"
            }
            Column {
                spacing: 8
                Text {
                    text: "Welcome to Halvane"
                    color: Qt.rgba(1, 1, 1, 0.6)
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                }
                Text {
                    text: "The notch,\nfinally useful."
                    color: "white"
                    font.pixelSize: 44
                    font.bold: true
                    lineHeight: 0.92
                }
            }
            Text {
                width: 360
                text: "Music, your day, files to convert, screenshots to polish, timers and reminders: one move of the pointer away, always at the top of your screen."
                wrapMode: Text.WordWrap
                color: Qt.rgba(1, 1, 1, 0.7)
                font.pixelSize: 15
                lineHeight: 1.15
            }
            Item {
                width: 1
                height: 6
            }
            GlassButton {
                prominent: true
                large: true
                labelWidth: 160 - 28
                text: "Get started"
                symbol: "arrow.right"
                onClicked: page.flow.next()
            }
        }

        MiniScreen {
            width: 420
            height: 300
            anchors.verticalCenter: parent.verticalCenter
            opacity: page.appeared ? 1 : 0
            scale: page.appeared ? 1 : 0.94
            Behavior on opacity { NumberAnimation { duration: 700; easing.type: Easing.OutCubic } }
            Behavior on scale { NumberAnimation { duration: 700; easing.type: Easing.OutCubic } }

            MiniNotch {
                anchors.horizontalCenter: parent.horizontalCenter
                stage: beats.stage
                tabs: beats.tabs
            }
            FlyingFile {
                anchors.horizontalCenter: parent.horizontalCenter
                y: 60
                landed: beats.fileLanded
            }
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                y: 170
                width: caption.implicitWidth + 28
                height: caption.implicitHeight + 14
                radius: height / 2
                color: Qt.rgba(0, 0, 0, 0.35)
                Text {
                    id: caption
                    anchors.centerIn: parent
                    text: beats.caption
                    color: "white"
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                }
            }
        }
    }
}
