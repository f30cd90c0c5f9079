import QtQuick
import QtQuick.Controls.Basic
import Halvane

// A labelled continuous slider with the value's text beside it (computed by the owner).
Row {
    id: row
    property string label
    property real value: 0
    property real from: 0
    property real to: 1
    property string valueText
    signal moved(real value)
    spacing: 8

    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: row.label
        color: Qt.rgba(1, 1, 1, 0.55)
        font.pointSize: 8.625 // 11.5 px
    }
    Slider {
        id: slider
        anchors.verticalCenter: parent.verticalCenter
        width: 130
        from: row.from
        to: row.to
        value: row.value
        onMoved: row.moved(value)
    }
    Text {
        anchors.verticalCenter: parent.verticalCenter
        width: 34
        horizontalAlignment: Text.AlignHCenter
        text: row.valueText
        color: Qt.rgba(1, 1, 1, 0.7)
        font.pixelSize: 11
    }
}
