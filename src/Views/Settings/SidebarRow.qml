import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Halvane

// One row of the settings sidebar: a group's header ("#" and its text) or a page, selectable,
// with its badge.
Item {
    id: row
    required property string modelData
    required property SettingsController controller
    readonly property bool header: modelData.startsWith("#")
    readonly property bool selected: !header && controller.page === modelData
    // A binding can't watch what a call reads: the counts behind the badge are passed in, so the
    // row follows the window's tick and the widget store.
    readonly property string badge: header ? "" : badgeFor(controller.agentsConnected, controller.sidebarRows.length)
    implicitHeight: header ? 30 : 28

    function badgeFor(agents: int, rowCount: int): string {
        return agents >= 0 && rowCount > 0 ? row.controller.badge(row.modelData) : ""
    }

    Text {
        visible: row.header
        anchors.left: parent.left
        anchors.leftMargin: 18
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 4
        text: row.modelData.substring(1)
        textFormat: Text.PlainText
        font.pixelSize: 11
        font.weight: Font.DemiBold
        color: SettingsColor.tertiary
    }

    // A page's row is a button, so Tab reaches it and Space or Return opens the page as a click
    // does.
    T.AbstractButton {
        id: pageButton
        objectName: "sidebarRow"
        visible: !row.header
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        Accessible.name: row.header ? "" : row.controller.pageTitle(row.modelData)
        onClicked: row.controller.go(row.modelData)
        Keys.onReturnPressed: pageButton.clicked()
        Keys.onEnterPressed: pageButton.clicked()

        background: Rectangle {
            radius: 6
            color: row.selected ? SettingsColor.accent : (pageButton.hovered ? SettingsColor.card : "transparent")
        }
        leftPadding: 10
        rightPadding: 10
        contentItem: RowLayout {
            spacing: 8
            SymbolImage {
                name: row.header ? "" : row.controller.pageSymbol(row.modelData)
                size: 14
                Layout.preferredWidth: 14
                Layout.preferredHeight: 14
                tint: row.selected ? "white" : SettingsColor.accent
            }
            Text {
                objectName: "sidebarTitle"
                Layout.fillWidth: true
                text: row.header ? "" : row.controller.pageTitle(row.modelData)
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: 13
                color: row.selected ? "white" : SettingsColor.text
            }
            Text {
                visible: row.badge.length > 0
                text: row.badge
                textFormat: Text.PlainText
                font.pixelSize: 11
                color: row.selected ? "white" : SettingsColor.secondary
            }
        }
    }
}
