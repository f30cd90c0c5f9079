import QtQuick
import QtQuick.Controls.Basic

// A label, a continuous slider and the value's text.
Row {
    id: row
    property string label
    property real value
    property real from: 0
    property real to: 1
    property string valueText
    signal moved(real value)
    width: parent ? parent.width : 268
    spacing: 10

    Text {
        anchors.verticalCenter: parent.verticalCenter
        width: 58
        text: row.label
        color: "white"
        font.pixelSize: 12
    }
    Slider {
        id: slider
        objectName: "slider_" + row.label
        anchors.verticalCenter: parent.verticalCenter
        width: row.width - 58 - 36 - 20
        from: row.from
        to: row.to
        value: row.value
        onMoved: row.moved(value)
    }
    Text {
        objectName: "value_" + row.label
        anchors.verticalCenter: parent.verticalCenter
        width: 36
        horizontalAlignment: Text.AlignRight
        text: row.valueText
        color: Qt.rgba(1, 1, 1, 0.55)
        font.pixelSize: 11
    }
}
