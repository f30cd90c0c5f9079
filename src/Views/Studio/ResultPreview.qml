import QtQuick
import QtQuick.Controls
import Halvane

// The widget a Studio run built, live: its current output drawn as its tab draws it, a button
// that runs it again, and one that shows it in the notch.
Item {
    id: preview
    required property CustomWidget widget // the CustomWidget

    NotchSurface {
        anchors.fill: parent
        radius: 14
        tint: "#AF52DE"
    }

    Column {
        id: column
        x: 10
        y: 10
        width: parent.width - 20
        spacing: 8

        Row {
            id: header
            width: parent.width
            spacing: 6
            SymbolImage {
                anchors.verticalCenter: parent.verticalCenter
                name: preview.widget.icon.length ? preview.widget.icon : "puzzlepiece.extension"
                size: 11
                tint: "#AF52DE"
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, header.width - 200)
                text: preview.widget.title
                color: "white"
                font.pixelSize: 13
                font.weight: Font.DemiBold
                elide: Text.ElideRight
            }
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: live.implicitWidth + 10
                height: live.implicitHeight + 2
                radius: height / 2
                color: Qt.rgba(0.2, 0.78, 0.35, 0.15)
                Text {
                    id: live
                    anchors.centerIn: parent
                    text: "LIVE"
                    color: "#34C759"
                    font.pixelSize: 10
                    font.weight: Font.Bold
                }
            }
            Item {
                width: header.width - x - runAgain.width - showInNotch.width - 2 * header.spacing
                height: 1
            }
            Item {
                id: runAgain
                anchors.verticalCenter: parent.verticalCenter
                width: 18
                height: 18
                scale: runArea.pressed ? 0.92 : 1
                SymbolImage {
                    anchors.centerIn: parent
                    name: "arrow.clockwise"
                    size: 10.5
                    tint: Qt.rgba(1, 1, 1, 0.55)
                }
                MouseArea {
                    id: runArea
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: preview.widget.run()
                }
                PanelToolTip {
                    text: "Run again"
                    delay: 600
                }
            }
            PillButton {
                id: showInNotch
                objectName: "showInNotch"
                anchors.verticalCenter: parent.verticalCenter
                title: "Show in notch"
                tint: "#AF52DE"
                fg: "white"
                onClicked: {
                    WidgetBuilder.isOpen = false
                    var key = "custom:" + preview.widget.widgetId
                    NotchModel.setHiddenKey(key, false)
                    if (NotchModel.tabKey !== key)
                        NotchModel.selectKey(key)
                }
            }
        }

        // The widget's output, drawn by its tab's renderer with row actions always shown.
        Loader {
            id: output
            width: parent.width
            height: preview.height - header.height - 28
            clip: true // a stack taller than the card ends at its edge
            source: "../Widgets/WidgetContentView.qml"
            onLoaded: {
                item.content = Qt.binding(() => preview.widget.content)
                item.fallbackTitle = Qt.binding(() => preview.widget.title)
                item.busy = Qt.binding(() => preview.widget.busyAction)
                item.compact = false
                item.actionsEnabled = true
                item.previewMode = true
                item.action.connect((action, itemKey) => preview.widget.perform(action.id, itemKey))
            }
        }
    }
}
