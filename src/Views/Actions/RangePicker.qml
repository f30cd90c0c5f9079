import QtQuick
import QtQuick.Layouts
import Halvane

// Picks a time range (or, single, one time) inside a file of known length: typed time fields on
// both sides of a track with draggable handles. It keeps nothing itself: it shows `start` and
// `end` and reports every change, which the owner stores. Typing is limited only to the file;
// dragging keeps the range at least 0.1 s long and, with a maxSpan (0: none), no longer than it.
RowLayout {
    id: picker
    property real start: 0
    property real end: 0
    property real duration: 0
    property real maxSpan: 0
    property bool single: false
    signal startMoved(real value)
    signal endMoved(real value)

    readonly property real span: FileActionViews.scale(duration)
    readonly property bool known: duration > 0

    spacing: 10
    enabled: known
    opacity: known ? 1 : 0.5

    function apply(range: point) {
        if (range.x !== picker.start)
            picker.startMoved(range.x)
        if (!picker.single && range.y !== picker.end)
            picker.endMoved(range.y)
    }

    TimeField {
        label: picker.single ? "At" : "From"
        value: picker.start
        duration: picker.duration
        onEdited: (value) => picker.startMoved(value)
    }

    Item {
        id: track
        objectName: "track"
        Layout.fillWidth: true
        Layout.preferredHeight: 22
        function at(t: real): real { return width * t / picker.span }
        function time(p: real): real { return picker.span * p / Math.max(width, 1) }

        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width
            height: 6
            radius: 3
            color: Qt.rgba(1, 1, 1, 0.1)
        }
        Rectangle {
            objectName: "selection"
            visible: !picker.single
            anchors.verticalCenter: parent.verticalCenter
            x: track.at(picker.start)
            width: Math.max(track.at(picker.end) - track.at(picker.start), 4)
            height: 6
            radius: 3
            color: Qt.rgba(1, 0.62, 0.04, 0.8)
        }
        RangeHandle {
            objectName: "startHandle"
            x: track.at(picker.start) - 7
            onDraggedTo: (p) => picker.apply(FileActionViews.dragStart(picker.start, picker.end, track.time(p),
                                                                         picker.span, picker.maxSpan, picker.single))
        }
        RangeHandle {
            objectName: "endHandle"
            visible: !picker.single
            x: track.at(picker.end) - 7
            onDraggedTo: (p) => picker.apply(FileActionViews.dragEnd(picker.start, picker.end, track.time(p),
                                                                       picker.span, picker.maxSpan))
        }
    }

    TimeField {
        visible: !picker.single
        label: "To"
        value: picker.end
        duration: picker.duration
        onEdited: (value) => picker.endMoved(value)
    }

    Text {
        Layout.preferredWidth: 64
        text: picker.single ? "of " + FileActionViews.formatTime(Math.round(picker.duration))
                            : FileActionViews.formatTime(picker.end - picker.start) + " long"
        color: Qt.rgba(1, 1, 1, 0.55)
        font.pixelSize: 11
        elide: Text.ElideRight
    }
}
