pragma ComponentBehavior: Bound
import QtQuick
import Halvane

// One row of a widget list: a status dot, title and subtitle, and at the end either the
// trailing text or, while hovered, busy or drawn for a still image, up to 3 action buttons.
// A click on the row opens its link.
Rectangle {
    id: rowView
    required property widgetRow row
    property bool actionsEnabled: false
    property string busy: ""
    property bool previewMode: false
    readonly property bool hover: hoverer.hovered
    signal action(widgetAction action, var itemKey)

    readonly property string key: row.key
    readonly property bool rowBusy: key.length > 0 && busy.startsWith(key + "|")
    // The buttons are wanted only while hovered, busy or drawn for a still image; the row's
    // actions become a script array only then, not for every row a list makes.
    readonly property bool wantsActions: (hover || rowBusy || previewMode) && actionsEnabled
    readonly property var actions: wantsActions ? Array.from(row.actions).slice(0, 3) : []
    readonly property bool showActions: wantsActions && row.actions.length > 0

    implicitHeight: Math.max(texts.implicitHeight, trailingItem.implicitHeight) + 14
    radius: 10
    color: hover ? Qt.rgba(1, 1, 1, 0.07) : "transparent"

    WidgetTones { id: tones }

    // A hover handler keeps the row hovered while the pointer is over its buttons.
    HoverHandler { id: hoverer }

    MouseArea {
        anchors.fill: parent
        cursorShape: rowView.row.url.length > 0 ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: if (rowView.row.url.length > 0) Qt.openUrlExternally(rowView.row.url)
    }

    Rectangle {
        id: dot
        visible: rowView.row.status.length > 0
        x: 10
        anchors.verticalCenter: parent.verticalCenter
        width: 8
        height: 8
        radius: 4
        color: tones.marks(rowView.row.status)
    }

    Column {
        id: texts
        anchors.verticalCenter: parent.verticalCenter
        x: dot.visible ? dot.x + dot.width + 10 : 10
        width: trailingItem.x - x - 10
        spacing: 1
        Text {
            width: parent.width
            text: rowView.row.title
            color: "white"
            font.pointSize: 9.375 // 12.5 px
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Text {
            visible: rowView.row.subtitle.length > 0
            width: parent.width
            text: rowView.row.subtitle
            color: tones.muted
            font.pointSize: 7.875 // 10.5 px
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }

    Item {
        id: trailingItem
        anchors.verticalCenter: parent.verticalCenter
        anchors.right: parent.right
        anchors.rightMargin: 10
        implicitWidth: rowView.showActions ? buttons.implicitWidth : trailingText.implicitWidth
        implicitHeight: rowView.showActions ? buttons.implicitHeight : trailingText.implicitHeight
        width: Math.min(implicitWidth, rowView.width * 0.6)
        height: implicitHeight

        Row {
            id: buttons
            visible: rowView.showActions
            anchors.right: parent.right
            spacing: 6
            Repeater {
                model: rowView.showActions ? rowView.actions : []
                ActionButton {
                    required property widgetAction modelData
                    action: modelData
                    pill: false
                    busy: rowView.busy === rowView.key + "|" + modelData.id
                    onRun: rowView.action(modelData, rowView.row.hasKey ? rowView.row.key : undefined)
                }
            }
        }
        Text {
            id: trailingText
            visible: !rowView.showActions && rowView.row.trailing.length > 0
            anchors.right: parent.right
            width: parent.width
            horizontalAlignment: Text.AlignRight
            text: rowView.row.trailing
            color: tones.muted
            font.pointSize: 8.25 // 11 px
            elide: Text.ElideLeft
            maximumLineCount: 1
        }
    }
}
