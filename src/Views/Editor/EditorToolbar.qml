import QtQuick
import Halvane

// The window's toolbar: undo and redo at the left; the size label, Capture, Share, Save, Copy
// and Copy & Close at the right. Linux windows have no subtitle, so the size label stands here.
Rectangle {
    id: bar
    signal capture()
    signal copyAndClose()
    height: 46
    color: "#2a2a2d"

    Row {
        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
        EditorButton {
            objectName: "undo"
            title: "Undo"
            symbol: "arrow.uturn.backward"
            help: "Undo (Ctrl+Z)"
            enabled: ShotDocument.canUndo
            onClicked: ShotDocument.undo()
        }
        EditorButton {
            objectName: "redo"
            title: "Redo"
            symbol: "arrow.uturn.forward"
            help: "Redo (Ctrl+Shift+Z)"
            enabled: ShotDocument.canRedo
            onClicked: ShotDocument.redo()
        }
    }

    Row {
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
        Text {
            objectName: "sizeLabel"
            anchors.verticalCenter: parent.verticalCenter
            rightPadding: 10
            text: EditorControls.sizeLabel
            color: Qt.rgba(1, 1, 1, 0.55)
            font.pointSize: 8.625
        }
        EditorButton {
            objectName: "capture"
            title: "Capture"
            symbol: "camera.viewfinder"
            help: "Take a new screenshot"
            onClicked: bar.capture()
        }
        ShareButton {}
        EditorButton {
            objectName: "save"
            title: "Save"
            symbol: "square.and.arrow.down"
            help: "Save (Ctrl+S)"
            onClicked: EditorControls.save()
        }
        EditorButton {
            objectName: "copy"
            title: "Copy"
            symbol: "doc.on.doc"
            help: "Copy the image (Ctrl+Shift+C)"
            onClicked: EditorControls.copy()
        }
        EditorButton {
            objectName: "copyAndClose"
            title: "Copy & Close"
            symbol: "checkmark"
            help: "Copy and close (Ctrl+Return)"
            prominent: true
            onClicked: bar.copyAndClose()
        }
    }

    Shortcut {
        sequences: ["Ctrl+Z"]
        enabled: ShotDocument.canUndo
        onActivated: ShotDocument.undo()
    }
    Shortcut {
        sequences: ["Ctrl+Shift+Z"]
        enabled: ShotDocument.canRedo
        onActivated: ShotDocument.redo()
    }
    Shortcut {
        sequences: ["Ctrl+S"]
        onActivated: EditorControls.save()
    }
    Shortcut {
        sequences: ["Ctrl+Shift+C"]
        onActivated: EditorControls.copy()
    }
}
