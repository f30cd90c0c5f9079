import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Shapes
import Halvane

// The editor: the toolbar over the preview area (canvas, palette, drag-out handle) and the
// inspector column at the right. Takes image files dropped anywhere on it and confirms actions
// with a short toast.
Item {
    id: view
    signal closeRequested()
    readonly property bool hasImage: EditorControls.hasImage
    property bool dropTargeted: false

    // Copies the export; only when that worked does the window close and the notch confirm.
    function copyAndClose() {
        if (EditorControls.copyForClose())
            view.closeRequested()
    }

    function capture() {
        if (ScreenshotStore)
            ScreenshotStore.capture()
    }

    Rectangle {
        anchors.fill: parent
        color: "#1e1e20"
    }

    EditorToolbar {
        id: toolbar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        onCapture: view.capture()
        onCopyAndClose: view.copyAndClose()
    }

    Item {
        id: preview
        objectName: "preview"
        anchors.left: parent.left
        anchors.right: divider.left
        anchors.top: toolbar.bottom
        anchors.bottom: parent.bottom

        readonly property real s: EditorControls.previewScale(Qt.size(width, height))
        readonly property real shownWidth: ShotDocument.canvasSize.width * s
        readonly property real shownHeight: ShotDocument.canvasSize.height * s

        Rectangle {
            anchors.fill: parent
            color: "#141416"
        }

        Checkerboard {
            objectName: "canvasChecker"
            x: (preview.width - width) / 2
            y: (preview.height - height) / 2 + 22
            width: preview.shownWidth
            height: preview.shownHeight
            visible: view.hasImage
            opacity: EditorControls.backgroundSwatch === EditorSwatch.Swatch.transparent ? 1 : 0
        }

        // Black at 25 %, blurred by 16 and 6 down, following the canvas's rounded corners.
        CanvasShadowItem {
            objectName: "canvasShadow"
            visible: view.hasImage
            x: canvas.x - spread
            y: canvas.y - spread
            width: canvas.width + 2 * spread
            height: canvas.height + 2 * spread
            spread: 30
            cornerRadius: 6
            blur: 16
            drop: 6
            color: Qt.rgba(0, 0, 0, 0.25)
            resizing: presetSpring.running
        }

        ShotCanvasItem {
            id: canvas
            objectName: "canvas"
            document: ShotDocument
            visible: view.hasImage
            x: (preview.width - width) / 2
            y: (preview.height - height) / 2 + 22
            width: preview.shownWidth
            height: preview.shownHeight
            Behavior on width { enabled: presetSpring.running; NumberAnimation { duration: 400; easing.type: Easing.OutCubic } }
            resizing: presetSpring.running
            restingSize: Qt.size(preview.shownWidth, preview.shownHeight)
        }
        Timer {
            id: presetSpring
            interval: 400
        }
        Connections {
            target: ShotDocument
            function onPresetChanged() { presetSpring.restart() }
        }

        Column {
            objectName: "emptyState"
            visible: !view.hasImage
            anchors.centerIn: parent
            spacing: 10
            SymbolImage {
                anchors.horizontalCenter: parent.horizontalCenter
                name: "photo.badge.plus"
                tint: Qt.rgba(1, 1, 1, 0.55)
                size: 34
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Drop a screenshot here"
                color: "white"
                font.pixelSize: 17
                font.weight: Font.DemiBold
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Or take one now."
                color: Qt.rgba(1, 1, 1, 0.55)
                font.pixelSize: 13
            }
            EditorButton {
                anchors.horizontalCenter: parent.horizontalCenter
                title: "Capture…"
                prominent: true
                onClicked: view.capture()
            }
        }

        ToolPalette {
            visible: view.hasImage
            maximumWidth: preview.width - 28
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: parent.top
            anchors.topMargin: 14
        }

        DragOutHandle {
            visible: view.hasImage
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 14
        }

        // Dashed 8 on, 6 off, its 2-point line inside the rounded edge.
        Shape {
            id: dropOutline
            objectName: "dropOutline"
            visible: view.dropTargeted
            anchors.fill: parent
            anchors.margins: 12
            ShapePath {
                strokeColor: "#0a84ff"
                strokeWidth: 2
                strokeStyle: ShapePath.DashLine
                dashPattern: [4, 3] // in line widths
                fillColor: "transparent"
                capStyle: ShapePath.FlatCap
                joinStyle: ShapePath.MiterJoin
                startX: 12; startY: 1
                PathLine { x: dropOutline.width - 12; y: 1 }
                PathArc { x: dropOutline.width - 1; y: 12; radiusX: 11; radiusY: 11 }
                PathLine { x: dropOutline.width - 1; y: dropOutline.height - 12 }
                PathArc { x: dropOutline.width - 12; y: dropOutline.height - 1; radiusX: 11; radiusY: 11 }
                PathLine { x: 12; y: dropOutline.height - 1 }
                PathArc { x: 1; y: dropOutline.height - 12; radiusX: 11; radiusY: 11 }
                PathLine { x: 1; y: 12 }
                PathArc { x: 12; y: 1; radiusX: 11; radiusY: 11 }
            }
        }
    }

    Rectangle {
        id: divider
        anchors.right: inspector.left
        anchors.top: toolbar.bottom
        anchors.bottom: parent.bottom
        width: 1
        color: Qt.rgba(1, 1, 1, 0.5 * 0.15)
    }

    EditorInspector {
        id: inspector
        anchors.right: parent.right
        anchors.top: toolbar.bottom
        anchors.bottom: parent.bottom
        width: 300
    }

    DropArea {
        anchors.fill: parent
        keys: ["text/uri-list"]
        onEntered: view.dropTargeted = true
        onExited: view.dropTargeted = false
        onDropped: (drop) => {
            view.dropTargeted = false
            if (drop.urls.length === 0)
                return
            drop.accept(Qt.CopyAction)
            EditorControls.drop(drop.urls)
        }
    }

    Rectangle {
        id: toast
        objectName: "toast"
        readonly property bool shown: EditorControls.toast.length > 0
        anchors.horizontalCenter: parent.horizontalCenter
        y: shown ? parent.height - height - 18 : parent.height
        opacity: shown ? 1 : 0
        width: toastRow.implicitWidth + 28
        height: toastRow.implicitHeight + 16
        radius: height / 2
        color: Qt.rgba(0.22, 0.22, 0.24, 0.92)
        Behavior on y { SpringAnimation { spring: 4; damping: 0.5 } }
        Behavior on opacity { NumberAnimation { duration: 200 } }
        Row {
            id: toastRow
            anchors.centerIn: parent
            spacing: 6
            SymbolImage {
                anchors.verticalCenter: parent.verticalCenter
                name: "checkmark.circle.fill"
                size: 13
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: EditorControls.toast
                textFormat: Text.PlainText
                color: "white"
                font.pointSize: 9.375
                font.weight: Font.DemiBold
            }
        }
    }
}
