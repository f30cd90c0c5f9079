import QtQuick
import Halvane

// "Drag image": dragging it out writes the finished picture afresh and carries that file; when
// the export fails the drag carries nothing.
Rectangle {
    id: handle
    objectName: "dragOut"
    implicitWidth: row.implicitWidth + 24
    implicitHeight: row.implicitHeight + 14
    width: implicitWidth
    height: implicitHeight
    radius: height / 2
    color: Qt.rgba(0.2, 0.2, 0.22, 0.9)
    border.color: Qt.rgba(1, 1, 1, 0.08)
    border.width: 0.5

    // The file URL the last drag carried; empty when its export failed.
    property string lastFile

    Drag.dragType: Drag.Automatic
    Drag.supportedActions: Qt.CopyAction
    Drag.mimeData: ({})

    // Called when a drag starts: the export is written there and then, on this thread.
    function prepareDrag() {
        handle.lastFile = EditorControls.dragFile()
        handle.Drag.mimeData = handle.lastFile.length > 0 ? { "text/uri-list": handle.lastFile + "\r\n" } : {}
    }

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 6
        SymbolImage {
            anchors.verticalCenter: parent.verticalCenter
            name: "hand.draw"
            size: 11.5
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "Drag image"
            color: "white"
            font.pointSize: 8.625
            font.weight: Font.DemiBold
        }
    }
    DragHandler {
        id: drag
        target: null
        onActiveChanged: {
            if (active) {
                handle.prepareDrag()
                handle.Drag.active = true
            } else {
                handle.Drag.active = false
            }
        }
    }
    PanelToolTip {
        text: "Drag the finished image into any app"
        delay: 600
    }
}
