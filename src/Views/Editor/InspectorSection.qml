import QtQuick

// One titled section of the inspector: the title in small capitals, then its content.
Column {
    id: section
    property string title
    default property alias content: body.data
    width: parent ? parent.width : 268
    spacing: 10

    Text {
        text: section.title.toUpperCase()
        color: Qt.rgba(1, 1, 1, 0.55)
        font.pixelSize: 11
        font.weight: Font.DemiBold
        font.letterSpacing: 0.5
    }
    Column {
        id: body
        width: parent.width
        spacing: 10
    }
}
