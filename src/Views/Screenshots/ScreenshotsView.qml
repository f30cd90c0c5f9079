pragma ComponentBehavior: Bound
import QtQuick
import Halvane

// The notch's Screenshots tab: the opt-in card until the user turns the feature on, then a
// header with Open editor and Capture over a strip of the recent screenshots.
Item {
    id: tab
    readonly property bool enabled: ScreenshotsTab.enabled

    Component.onCompleted: ScreenshotsTab.shown()

    Column {
        objectName: "optIn"
        visible: !tab.enabled
        anchors.centerIn: parent
        width: parent.width
        spacing: 10
        EmptyState {
            width: parent.width
            height: 130
            symbol: "camera.viewfinder"
            title: "Beautify your screenshots"
            detail: "See recent screenshots here and turn them into share-ready images: backgrounds, text, sizes for X, Instagram and more."
        }
        PillButton {
            objectName: "enable"
            anchors.horizontalCenter: parent.horizontalCenter
            title: "Show my screenshots"
            tint: "#0a84ff"
            onClicked: ScreenshotStore.enable()
        }
    }

    Column {
        objectName: "strip"
        visible: tab.enabled
        anchors.fill: parent
        spacing: 8

        Item {
            width: parent.width
            height: 26
            Text {
                objectName: "header"
                anchors.left: parent.left
                anchors.leftMargin: 4
                anchors.verticalCenter: parent.verticalCenter
                text: ScreenshotStore.shots.length === 0 ? "No screenshots yet" : "Click to edit · drag to use"
                color: Qt.rgba(1, 1, 1, 0.5)
                font.pixelSize: 11
            }
            Row {
                anchors.right: parent.right
                anchors.rightMargin: 4
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                PillButton {
                    objectName: "openEditor"
                    title: "Open editor"
                    tint: Qt.rgba(1, 1, 1, 0.08)
                    onClicked: ScreenshotsTab.openEditor("")
                }
                Rectangle {
                    objectName: "capture"
                    width: captureRow.implicitWidth + 22
                    height: captureRow.implicitHeight + 10
                    radius: height / 2
                    color: "#0a84ff"
                    scale: captureArea.pressed ? 0.92 : 1
                    Row {
                        id: captureRow
                        anchors.centerIn: parent
                        spacing: 5
                        SymbolImage {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "camera.viewfinder"
                            size: 12
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: "Capture"
                            color: "white"
                            font.pointSize: 8.625
                            font.weight: Font.DemiBold
                        }
                    }
                    MouseArea {
                        id: captureArea
                        anchors.fill: parent
                        onClicked: ScreenshotStore.capture()
                    }
                    PanelToolTip {
                        text: "Select an area to capture, then edit it"
                        delay: 600
                    }
                }
            }
        }

        EmptyState {
            objectName: "empty"
            visible: ScreenshotStore.shots.length === 0
            width: parent.width
            height: parent.height - 34
            symbol: "camera.viewfinder"
            title: "Take a screenshot"
            detail: "Print Screen or Capture. It shows up here, ready to beautify. You can also drop any image on the notch."
        }

        ListView {
            objectName: "tiles"
            visible: ScreenshotStore.shots.length > 0
            width: parent.width
            height: 112 + 5 + 16 + 8
            orientation: ListView.Horizontal
            spacing: 10
            leftMargin: 4
            rightMargin: 4
            topMargin: 4
            clip: true
            model: ScreenshotStore.shots
            delegate: ShotTile {
                required property screenshotShot modelData
                shot: modelData
                fresh: ScreenshotStore.hasFresh && ScreenshotStore.fresh.path === modelData.path
            }
        }
    }
}
