import QtQuick
import Halvane

// "Drag image": dragging it out writes the finished picture afresh, on the work pool so the
// editor keeps answering, and the drag starts carrying that file once it is written, while the
// button is still held; when the export fails there is no drag.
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
    // A drag's file is being written.
    property bool preparing: false

    Drag.dragType: Drag.Automatic
    Drag.supportedActions: Qt.CopyAction
    Drag.mimeData: ({})

    // Called when a drag starts: the export is written on the work pool, and the drag goes on
    // in onDragFileReady.
    function prepareDrag() {
        handle.preparing = EditorControls.prepareDrag()
    }

    Connections {
        target: EditorControls
        function onDragFileReady(url: string) {
            if (!handle.preparing)
                return
            handle.preparing = false
            handle.lastFile = url
            handle.Drag.mimeData = url.length > 0 ? { "text/uri-list": url + "\r\n" } : {}
            if (drag.active && url.length > 0)
                handle.Drag.active = true
        }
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
            } else {
                handle.preparing = false
                handle.Drag.active = false
            }
        }
    }
    PanelToolTip {
        text: "Drag the finished image into any app"
        delay: 600
    }
}
