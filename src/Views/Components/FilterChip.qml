import QtQuick

// A filter chip: an optional colour dot, the title and a count (shown from 1); the selected chip
// sits on a brighter capsule: its own, or the row's `highlight`, which slides from chip to chip.
// The caller runs its action on `clicked`.
Item {
    id: chip
    property string title
    property color color: "transparent"
    property bool hasColor: false
    property int count: 0
    property bool on: false
    property ChipHighlight highlight: null
    signal clicked()

    onOnChanged: {
        if (!highlight)
            return
        if (on)
            highlight.take(chip)
        else
            highlight.leave(chip)
    }
    Component.onCompleted: if (highlight && on) highlight.take(chip)

    implicitWidth: row.implicitWidth + 18
    implicitHeight: row.implicitHeight + 8
    scale: tap.pressed ? 0.92 : 1
    Behavior on scale { SpringAnimation { spring: 6; damping: 0.6 } }

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: !chip.on ? Qt.rgba(1, 1, 1, 0.05) : chip.highlight ? "transparent" : Qt.rgba(1, 1, 1, 0.17)
        border.width: chip.on && !chip.highlight ? 0.5 : 0
        border.color: Qt.rgba(1, 1, 1, 0.1)
        Behavior on color { ColorAnimation { duration: 200 } }
    }
    Row {
        id: row
        anchors.centerIn: parent
        spacing: 4
        Rectangle {
            visible: chip.hasColor
            anchors.verticalCenter: parent.verticalCenter
            width: 6
            height: 6
            radius: 3
            color: chip.color
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: chip.title
            color: chip.on ? "white" : Qt.rgba(1, 1, 1, 0.55)
            font.pixelSize: 11
            font.weight: Font.DemiBold
        }
        Text {
            visible: chip.count >= 1
            anchors.verticalCenter: parent.verticalCenter
            text: chip.count
            color: Qt.rgba(1, 1, 1, chip.on ? 0.6 : 0.35)
            font.pixelSize: 11
            font.weight: Font.DemiBold
        }
    }
    TapHandler { id: tap; onTapped: chip.clicked() }
}
