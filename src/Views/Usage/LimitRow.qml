import QtQuick
import Halvane

// One plan limit: its label and percentage over a bar in the level colour (decided on the
// unrounded percent: red from 90, orange from 70, else green), and when it starts afresh.
Column {
    id: limit
    required property limitWindow window
    readonly property real percent: window.usedPercent
    readonly property color level: percent >= 90 ? "#FF453A" : percent >= 70 ? "#FF9F0A" : "#30D158"
    // Rounded half away from zero; a value that isn't a number shows as a dash.
    readonly property string percentText: isFinite(percent)
        ? (percent < 0 ? -Math.round(-percent) : Math.round(percent)) + "%" : "\u2013%"
    spacing: 4

    Item {
        width: parent.width
        height: label.height
        Text {
            id: label
            objectName: "limitLabel"
            text: limit.window.label
            color: "white"
            font.pixelSize: 12
            font.weight: Font.Medium
        }
        Text {
            objectName: "limitPercent"
            anchors.right: parent.right
            text: limit.percentText
            color: limit.level
            font.pixelSize: 12
            font.weight: Font.DemiBold
        }
    }
    Bar {
        width: parent.width
        value: limit.percent / 100
        color: limit.level
    }
    Text {
        objectName: "limitReset"
        visible: !!limit.window.resetsAt
        text: limit.window.resetsAt ? "resets in " + UsageStore.until(limit.window.resetsAt, UsageStore.now) : ""
        color: Qt.rgba(1, 1, 1, 0.55)
        font.pixelSize: 11
    }
}
