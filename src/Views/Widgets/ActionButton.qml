import QtQuick
import QtQuick.Controls
import Halvane

// The button of one widget action. An action with a confirmation text, or a destructive one,
// arms on the first click and runs only on a second click within 3 s.
Rectangle {
    id: button
    required property widgetAction action
    property bool busy: false
    property bool pill: false    // a widget-level button: always titled, larger
    property bool armed: false
    signal run()

    readonly property bool confirming: action.confirm.length > 0 || action.destructive
    readonly property bool hasIcon: action.icon.length > 0
    readonly property color foreground: armed || action.destructive ? tones.red : Qt.rgba(1, 1, 1, 0.9)

    implicitWidth: row.implicitWidth + (pill ? 18 : 12)
    implicitHeight: Math.max(row.implicitHeight, 13) + (pill ? 8 : 6)
    radius: height / 2
    color: armed ? Qt.rgba(1, 0.27, 0.23, 0.18) : Qt.rgba(1, 1, 1, pill ? 0.12 : 0.08)
    opacity: busy ? 0.8 : 1

    WidgetTones { id: tones }

    function click() {
        if (busy)
            return
        if (confirming && !armed) {
            armed = true
            disarm.restart()
            return
        }
        armed = false
        run()
    }

    Timer {
        id: disarm
        interval: 3000
        onTriggered: button.armed = false
    }

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 4
        SpinnerRing {
            visible: button.busy
            anchors.verticalCenter: parent.verticalCenter
            width: 10
            height: 10
            color: button.foreground
        }
        SymbolImage {
            visible: !button.busy && button.hasIcon && !button.armed
            anchors.verticalCenter: parent.verticalCenter
            name: button.action.icon
            tint: button.foreground
            size: 10.5
        }
        Text {
            objectName: "title"
            visible: button.pill || !button.hasIcon || button.armed
            anchors.verticalCenter: parent.verticalCenter
            text: button.armed ? (button.action.confirm.length > 0 ? button.action.confirm : "Confirm?") : button.action.title
            color: button.foreground
            font.pointSize: 8.25 // 11 px
            font.weight: Font.DemiBold
            maximumLineCount: 1
        }
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        enabled: !button.busy
        onClicked: button.click()
    }
    PanelToolTip {
        text: button.action.confirm.length > 0 ? button.action.confirm : button.action.title
        delay: 700
    }
}
