import QtQuick
import Halvane

// One gauge card of the System tab: a header with the icon and title, a ring with the figure in
// it, and a caption under it, on a surface tinted with the card's colour.
Item {
    id: gauge
    property string title
    property string icon
    property real value: 0
    property string text
    property string caption
    property color color: "white"

    // The figure counts from its old number to the new one; the text around the number (a unit,
    // "%") changes at once. A figure without a leading number just changes.
    readonly property var figure: /^(-?\d+(?:\.(\d+))?)(.*)$/.exec(text)
    readonly property int decimals: figure && figure[2] ? figure[2].length : 0
    property real shownNumber: figure ? Number(figure[1]) : 0
    Behavior on shownNumber {
        enabled: gauge.visible
        NumberAnimation { duration: 450; easing.type: Easing.OutCubic }
    }
    readonly property string shownText: figure ? shownNumber.toFixed(decimals) + figure[3] : text

    NotchSurface {
        anchors.fill: parent
        radius: 16
        tint: gauge.color
    }
    Column {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 10

        Row {
            spacing: 5
            SymbolImage {
                anchors.verticalCenter: parent.verticalCenter
                name: gauge.icon
                size: 10
                tint: gauge.color
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: gauge.title
                color: Qt.rgba(1, 1, 1, 0.75)
                font.pixelSize: 11
                font.weight: Font.DemiBold
            }
        }
        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 86
            height: 86
            Ring {
                anchors.fill: parent
                value: gauge.value
                color: gauge.color
                lineWidth: 7
            }
            Text {
                objectName: "gaugeText"
                anchors.centerIn: parent
                width: parent.width - 20
                horizontalAlignment: Text.AlignHCenter
                text: gauge.shownText
                textFormat: Text.PlainText
                color: "white"
                font.pixelSize: 15
                font.weight: Font.DemiBold
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 9
            }
        }
        Text {
            objectName: "gaugeCaption"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: gauge.caption
            textFormat: Text.PlainText
            color: Qt.rgba(1, 1, 1, 0.55)
            font.pixelSize: 11
            wrapMode: Text.WordWrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }
}
