import QtQuick

// The small heading above a group of the Agents tab: its title in capitals and, when given, the
// number of sessions in it.
Row {
    id: label
    property string title
    property int count: -1 // drawn only when 0 or more
    spacing: 5
    leftPadding: 6
    topPadding: 6

    Text {
        text: label.title.toUpperCase()
        color: Qt.rgba(1, 1, 1, 0.55)
        font.pixelSize: 10
        font.weight: Font.DemiBold
        font.letterSpacing: 0.6
    }
    Text {
        visible: label.count >= 0
        text: label.count
        color: Qt.rgba(1, 1, 1, 0.3)
        font.pixelSize: 10
        font.weight: Font.DemiBold
    }
}
