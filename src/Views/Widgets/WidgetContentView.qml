pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Halvane

// Draws one parsed widget output: text, a big number, a gauge, a grid of tiles, a list, a
// chart, a stack of smaller contents, an error, or a small spinner before the first run.
Item {
    id: view
    property widgetContent content
    property string fallbackTitle
    property bool compact: false
    property bool actionsEnabled: false // list rows show their actions only with a handler
    property string busy: ""            // busy key of the action being performed ("row|id")
    property bool previewMode: false    // drawn for a still image: row actions without hover
    signal action(widgetAction action, var itemKey)

    readonly property int kind: content.kind
    implicitWidth: loader.implicitWidth
    implicitHeight: loader.implicitHeight

    WidgetTones { id: tones }

    ComponentHost {
        id: loader
        anchors.fill: parent
        sourceComponent: {
            switch (view.kind) {
            case WidgetKinds.Kind.text: return textView
            case WidgetKinds.Kind.stat: return statView
            case WidgetKinds.Kind.progress: return progressView
            case WidgetKinds.Kind.stats: return view.compact ? compactStatsView : statsView
            case WidgetKinds.Kind.list: return listView
            case WidgetKinds.Kind.chart: return chartView
            case WidgetKinds.Kind.stack: return stackView
            case WidgetKinds.Kind.error: return view.compact ? compactErrorView : errorView
            }
            return emptyView
        }
    }

    Component {
        id: textView
        ScrollView {
            implicitHeight: body.implicitHeight
            leftPadding: view.compact ? 4 : 10
            rightPadding: leftPadding
            ScrollBar.vertical.policy: ScrollBar.AsNeeded
            TextEdit {
                id: body
                objectName: "textBody"
                width: view.width - 2 * (view.compact ? 4 : 10)
                text: view.content.text
                color: "white"
                font.family: "monospace"
                font.pointSize: (view.compact ? 11 : 12) * 0.75 // px
                wrapMode: TextEdit.Wrap
                readOnly: true
                selectByMouse: true
                selectedTextColor: "black"
                selectionColor: Qt.rgba(1, 1, 1, 0.7)
            }
        }
    }

    Component {
        id: statView
        Item {
            implicitHeight: statColumn.implicitHeight
            Column {
                id: statColumn
                width: parent.width
                anchors.verticalCenter: parent.verticalCenter
                spacing: view.compact ? 1 : 4
                Text {
                    objectName: "statValue"
                    width: parent.width
                    height: Math.ceil((view.compact ? 26 : 44) * 1.25)
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    text: view.content.text
                    color: tones.values(view.content.status)
                    readonly property real fullSize: (view.compact ? 26 : 44) * 0.75 // px
                    // Shrinks to 40 % of its size before it is cut.
                    font.pointSize: WidgetTabs.fitPointSize(text, width, fullSize, Math.max(1, Math.floor(fullSize * 0.4)), Font.DemiBold)
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Text {
                    visible: view.content.hasLabel
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: view.content.label
                    color: tones.muted
                    font.pointSize: (view.compact ? 10.5 : 12) * 0.75 // px
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
        }
    }

    Component {
        id: progressView
        Item {
            id: progressPane
            readonly property real pad: view.compact ? 4 : 30
            implicitHeight: gauge.implicitHeight
            Column {
                id: gauge
                x: progressPane.pad
                width: progressPane.width - 2 * progressPane.pad
                anchors.verticalCenter: parent.verticalCenter
                spacing: view.compact ? 6 : 10
                Item {
                    width: parent.width
                    height: percent.implicitHeight
                    Text {
                        anchors.baseline: percent.baseline
                        width: parent.width - percent.implicitWidth - 8
                        text: view.content.hasLabel ? view.content.label : view.fallbackTitle
                        color: "white"
                        font.pointSize: (view.compact ? 12 : 14) * 0.75 // px
                        font.weight: Font.DemiBold
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    Text {
                        id: percent
                        objectName: "gaugePercent"
                        anchors.right: parent.right
                        text: WidgetTabs.gaugePercent(view.content.value, view.content.max)
                        color: tones.values(view.content.status)
                        font.pointSize: (view.compact ? 20 : 30) * 0.75 // px
                        font.weight: Font.DemiBold
                    }
                }
                Bar {
                    objectName: "gaugeBar"
                    width: parent.width
                    height: view.compact ? 8 : 10
                    value: WidgetTabs.gaugeFraction(view.content.value, view.content.max)
                    color: tones.bars(view.content.status)
                }
            }
        }
    }

    Component {
        id: compactStatsView
        Item {
            id: compactStats
            readonly property var items: Array.from(view.content.tiles).slice(0, 5)
            readonly property int shown: Math.min(5, view.content.tiles.length) // the length of items
            implicitHeight: tiles.implicitHeight
            Row {
                id: tiles
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                spacing: 8
                Repeater {
                    model: compactStats.items
                    StatTile {
                        required property widgetTile modelData
                        item: modelData
                        small: true
                        width: (tiles.width - tiles.spacing * (compactStats.shown - 1)) / compactStats.shown
                    }
                }
            }
        }
    }

    Component {
        id: statsView
        Flickable {
            id: flick
            readonly property real inner: width - 12
            // Adaptive columns: as many of at least 140 as fit, 10 apart.
            readonly property int columns: Math.max(1, Math.floor((inner + 10) / 150))
            implicitHeight: grid.implicitHeight
            contentHeight: grid.height
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            Grid {
                id: grid
                x: 6
                width: flick.inner
                columns: flick.columns
                columnSpacing: 10
                rowSpacing: 10
                y: Math.max(0, (flick.height - height) / 2)
                Repeater {
                    model: WidgetItemsModel {
                        content: view.content
                        tiles: true
                    }
                    StatTile {
                        required property widgetTile modelData
                        item: modelData
                        width: (grid.width - grid.columnSpacing * (grid.columns - 1)) / grid.columns
                    }
                }
            }
        }
    }

    Component {
        id: listView
        ListView {
            implicitHeight: contentHeight
            cacheBuffer: 0 // rows are made as they scroll into sight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: WidgetItemsModel { content: view.content }
            delegate: WidgetListRow {
                required property widgetRow modelData
                objectName: "listRow"
                width: ListView.view.width
                row: modelData
                actionsEnabled: view.actionsEnabled
                busy: view.busy
                previewMode: view.previewMode
                onAction: (action, itemKey) => view.action(action, itemKey)
            }
        }
    }

    Component {
        id: chartView
        Item {
            id: chartPane
            readonly property real pad: view.compact ? 4 : 20
            implicitHeight: chartItem.implicitHeight
            ChartView {
                id: chartItem
                x: chartPane.pad
                width: chartPane.width - 2 * chartPane.pad
                height: parent.height
                spec: view.content.chart
                compact: view.compact
            }
        }
    }

    Component {
        id: stackView
        Item {
            id: stack
            readonly property bool horizontal: view.content.horizontal
            readonly property var items: view.content.items
            implicitHeight: horizontal ? row.implicitHeight : column.implicitHeight

            RowLayout {
                id: row
                visible: stack.horizontal
                anchors.fill: parent
                anchors.leftMargin: 6
                anchors.rightMargin: 6
                spacing: 12
                Repeater {
                    model: row.visible ? stack.items : []
                    StackChild {
                        required property widgetContent modelData
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        Layout.preferredWidth: 1 // share the width evenly
                        childContent: modelData
                        fallbackTitle: view.fallbackTitle
                        actionsEnabled: view.actionsEnabled
                        busy: view.busy
                        previewMode: view.previewMode
                        onAction: (action, itemKey) => view.action(action, itemKey)
                    }
                }
            }
            ColumnLayout {
                id: column
                visible: !stack.horizontal
                anchors.fill: parent
                anchors.leftMargin: 10
                anchors.rightMargin: 10
                spacing: 10
                Repeater {
                    model: column.visible ? stack.items : []
                    StackChild {
                        required property widgetContent modelData
                        // Text, lists and charts share the leftover height; the rest keep theirs.
                        readonly property bool stretches: modelData.kind === WidgetKinds.Kind.text || modelData.kind === WidgetKinds.Kind.list
                                                          || modelData.kind === WidgetKinds.Kind.chart
                        Layout.fillWidth: true
                        Layout.fillHeight: stretches
                        Layout.preferredHeight: stretches ? -1 : implicitHeight
                        childContent: modelData
                        fallbackTitle: view.fallbackTitle
                        actionsEnabled: view.actionsEnabled
                        busy: view.busy
                        previewMode: view.previewMode
                        onAction: (action, itemKey) => view.action(action, itemKey)
                    }
                }
            }
        }
    }

    Component {
        id: compactErrorView
        Row {
            spacing: 6
            SymbolImage {
                name: "exclamationmark.triangle"
                tint: tones.orange
                size: 11
                y: 2
            }
            Text {
                id: message
                objectName: "errorLabel"
                width: view.width - 17
                text: view.content.text
                color: tones.orange
                font.pointSize: 8.25 // 11 px
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }
    }

    Component {
        id: errorView
        EmptyState {
            symbol: "exclamationmark.triangle"
            title: "Widget failed"
            detail: view.content.text
        }
    }

    Component {
        id: emptyView
        Item {
            implicitHeight: 16
            SpinnerRing {
                objectName: "emptySpinner"
                anchors.centerIn: parent
                width: 16
                height: 16
                color: tones.muted
            }
        }
    }
}
