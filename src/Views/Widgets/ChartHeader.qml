import QtQuick
import Halvane

// The header of a chart: a label on the left and a value on the right, on one baseline. The
// chart hands it new texts with show(); animated, the label cross-fades and the value counts
// from its old number to its new one, both easing out over 0.12 s.
Item {
    id: header
    property bool compact: false
    property color tone: "white"
    property color muted: "gray"
    readonly property int duration: 120

    implicitHeight: Math.max(label.implicitHeight, value.implicitHeight)

    function show(labelText: string, valueText: string, oneLine: bool, animated: bool) {
        if (animated && labelText !== label.text) {
            fadingLabel.text = label.text
            fadingLabel.wrapMode = label.wrapMode
            fade.restart()
        }
        label.text = labelText
        label.wrapMode = oneLine ? Text.NoWrap : Text.WordWrap

        if (animated && valueText !== value.target) {
            // From the number on screen (mid-count too); progress first, so the new text never
            // shows for an instant before the count.
            value.from = value.text
            value.progress = 0
            value.target = valueText
            count.restart()
        } else {
            count.stop()
            value.target = valueText
            value.progress = 1
        }
    }

    Text {
        id: label
        objectName: "chartLabel"
        anchors.baseline: value.baseline
        width: header.width - value.implicitWidth - 8
        color: header.muted
        font.pointSize: (header.compact ? 10.5 : 12) * 0.75 // px
        font.weight: Font.Medium
        elide: Text.ElideRight
    }
    // The label being replaced, fading out while the new one fades in.
    Text {
        id: fadingLabel
        anchors.baseline: value.baseline
        width: label.width
        opacity: 0
        color: label.color
        font: label.font
        elide: label.elide
    }
    ParallelAnimation {
        id: fade
        NumberAnimation { target: label; property: "opacity"; from: 0; to: 1; duration: header.duration; easing.type: Easing.OutQuad }
        NumberAnimation { target: fadingLabel; property: "opacity"; from: 1; to: 0; duration: header.duration; easing.type: Easing.OutQuad }
    }

    Text {
        id: value
        objectName: "chartValue"
        property string from
        property string target
        property real progress: 1
        anchors.right: parent.right
        text: progress < 1 ? WidgetTabs.countingText(from, target, progress) : target
        color: header.tone
        font.pointSize: (header.compact ? 13 : 18) * 0.75 // px
        font.weight: Font.DemiBold
        NumberAnimation {
            id: count
            target: value
            property: "progress"
            running: false
            from: 0
            to: 1
            duration: header.duration
            easing.type: Easing.OutQuad
        }
    }
}
