import QtQuick
import Halvane

// A quiet centred symbol and title for a tab whose content isn't there.
Column {
    id: placeholder
    property string symbol
    property string title
    property string detail
    spacing: 10
    topPadding: Math.max(0, (height - implicitHeight) / 2)

    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        width: 52
        height: 52
        radius: 26
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.rgba(1, 1, 1, 0.14) }
            GradientStop { position: 1; color: Qt.rgba(1, 1, 1, 0.03) }
        }
        border.color: Qt.rgba(1, 1, 1, 0.08)
        border.width: 0.5
        SymbolImage {
            anchors.centerIn: parent
            name: placeholder.symbol
            size: 22
            tint: Qt.rgba(1, 1, 1, 0.75)
        }
    }
    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        text: placeholder.title
        color: "white"
        font.pixelSize: 14
        font.weight: Font.DemiBold
    }
    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        visible: placeholder.detail.length > 0
        text: placeholder.detail
        width: Math.min(420, implicitWidth)
        wrapMode: Text.WordWrap
        horizontalAlignment: Text.AlignHCenter
        color: Qt.rgba(1, 1, 1, 0.55)
        font.pixelSize: 12
    }
}
