import QtQuick

// A large figure with its caption.
Column {
    id: big
    property string value
    property string caption
    spacing: 1
    Text {
        objectName: "bigValue"
        text: big.value
        color: "white"
        font.pixelSize: 26
        font.weight: Font.DemiBold
    }
    Text {
        objectName: "bigCaption"
        width: parent.width
        text: big.caption
        color: Qt.rgba(1, 1, 1, 0.55)
        font.pixelSize: 11
        elide: Text.ElideRight
    }
}
