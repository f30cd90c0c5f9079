import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Halvane

// One line of a card: an optional leading view, the title over an optional subtitle, and the
// trailing control at the right. Title and subtitle render inline Markdown (code spans, bold);
// a pane that puts outside text into them escapes it or sets `textFormat` to plain text. The
// texts take the width between the two views, so a long subtitle wraps and the row grows.
Item {
    id: row
    property string title
    property string subtitle
    property int textFormat: Text.MarkdownText
    // A row that opens something as a whole (the overview rows) sends `clicked`.
    property bool clickable: false
    signal clicked()
    property alias leading: leadingHolder.data
    default property alias trailing: trailingHolder.data
    Layout.fillWidth: true
    implicitWidth: 26 + (leadingHolder.visible ? leadingHolder.width + 11 : 0) + 200 + 10 + trailingHolder.width
    implicitHeight: Math.max(texts.implicitHeight, leadingHolder.height, trailingHolder.height) + 20

    // The whole row as a button under its texts, so Tab reaches it and Space or Return opens it
    // as a click does.
    T.AbstractButton {
        id: opener
        objectName: row.clickable ? "rowButton" : ""
        anchors.fill: parent
        visible: row.clickable
        Accessible.name: row.title
        onClicked: row.clicked()
        Keys.onReturnPressed: row.clicked()
        Keys.onEnterPressed: row.clicked()
        HoverHandler { cursorShape: Qt.PointingHandCursor }
    }

    Row {
        id: leadingHolder
        x: 13
        anchors.verticalCenter: parent.verticalCenter
        visible: children.length > 0
    }
    Column {
        id: texts
        x: 13 + (leadingHolder.visible ? leadingHolder.width + 11 : 0)
        width: Math.max(0, trailingHolder.x - 10 - x)
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Text {
            width: parent.width
            text: row.title
            textFormat: row.textFormat
            wrapMode: Text.Wrap
            font.pixelSize: 13
            font.weight: Font.Medium
            color: SettingsColor.text
        }
        Text {
            // A named row's subtitle is found by the row's name (tests read it).
            objectName: row.objectName.length > 0 ? row.objectName + "Subtitle" : ""
            width: parent.width
            visible: row.subtitle.length > 0
            text: row.subtitle
            textFormat: row.textFormat
            wrapMode: Text.Wrap
            font.pixelSize: 12
            color: SettingsColor.secondary
        }
    }
    Row {
        id: trailingHolder
        x: row.width - 13 - width
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
    }
}
