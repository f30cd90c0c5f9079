import QtQuick
import Halvane

// The small picture of one file: its thumbnail once made (off the main thread), its icon until
// then or when none can be made, an optional badge over the top-left corner, the name, and with
// `showSize` the size.
Column {
    id: thumb
    required property string path
    property string badge
    property bool showSize: false
    spacing: 3
    width: 70

    Item {
        anchors.horizontalCenter: parent.horizontalCenter
        width: 64
        height: thumb.showSize ? 44 : 40

        Rectangle {
            id: tile
            anchors.fill: parent
            radius: 7
            color: Qt.rgba(1, 1, 1, 0.06)
            clip: true
            Image {
                id: icon
                objectName: "fileIcon"
                anchors.fill: parent
                anchors.margins: 6
                visible: !picture.shown
                source: "image://fileicon/" + encodeURIComponent(thumb.path)
                sourceSize.width: 104
                sourceSize.height: 104
                fillMode: Image.PreserveAspectFit
                asynchronous: true
            }
            Image {
                id: picture
                objectName: "thumbnail"
                readonly property bool shown: status === Image.Ready && implicitWidth > 1
                anchors.fill: parent
                source: "image://thumb/" + encodeURIComponent(thumb.path)
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
                cache: false
            }
        }
        Rectangle {
            anchors.fill: parent
            radius: 7
            color: "transparent"
            border.width: 0.5
            border.color: Qt.rgba(1, 1, 1, 0.12)
        }
        Rectangle {
            objectName: "badge"
            visible: thumb.badge.length > 0
            x: -4
            y: -4
            width: Math.max(15, badgeText.implicitWidth + 6)
            height: Math.max(15, badgeText.implicitHeight)
            radius: height / 2
            color: "white"
            Text {
                id: badgeText
                anchors.centerIn: parent
                text: thumb.badge
                color: "black"
                font.pixelSize: 9
                font.bold: true
            }
        }
    }
    Text {
        width: 70
        horizontalAlignment: Text.AlignHCenter
        text: FileActionViews.fileName(thumb.path)
        color: Qt.rgba(1, 1, 1, 0.75)
        font.pointSize: 7.125 // 9.5 px
        elide: Text.ElideMiddle
        maximumLineCount: 1
    }
    Text {
        visible: thumb.showSize
        width: 70
        horizontalAlignment: Text.AlignHCenter
        text: thumb.showSize ? FileActionViews.fileSize(thumb.path) : ""
        color: Qt.rgba(1, 1, 1, 0.55)
        font.pixelSize: 9
    }
}
