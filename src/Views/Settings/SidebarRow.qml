import QtQuick
import QtQuick.Layouts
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

    Rectangle {
        visible: !row.header
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        radius: 6
        color: row.selected ? SettingsColor.accent : (hover.hovered ? SettingsColor.card : "transparent")

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 10
            anchors.rightMargin: 10
            spacing: 8
            SymbolImage {
                name: row.header ? "" : row.controller.pageSymbol(row.modelData)
                size: 14
                Layout.preferredWidth: 14
                Layout.preferredHeight: 14
                tint: row.selected ? "white" : SettingsColor.accent
            }
            Text {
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
        HoverHandler { id: hover }
        TapHandler { onTapped: row.controller.go(row.modelData) }
    }
}
