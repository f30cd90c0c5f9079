pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Fusion
import QtQuick.Layouts
import Halvane

// The settings window's content: the sidebar (search, the pages in their groups with badges, the
// agents footer) and the detail column (Back and Forward, the page header, the page's pane, the
// toast). The pane is made afresh on every page change. Each pane file's root declares
// `required property SettingsController controller`: the window's controller, through which it
// sets the toast and, on General, goes to another page.
SplitView {
    id: view
    // The search field's text when the view opens (renders show the empty search this way).
    property string initialSearch
    readonly property SettingsController controller: SettingsPanes.controller(view)
    implicitWidth: 942
    implicitHeight: 704

    Connections {
        target: view.controller
        function onPageChanged() { view.loadPane() }
        function onScrollToTop() { detail.contentY = 0 }
    }

    function loadPane() {
        // A page whose pane isn't in this build shows its header over nothing.
        pane.setSource("")
        pane.setSource(view.controller.paneSource, { "controller": view.controller })
    }

    Component.onCompleted: {
        view.controller.search = view.initialSearch
        loadPane()
    }

    // Scrolls the detail column so that an item in it shows whole, as the keyboard moves to it.
    function reveal(item: Item) {
        var inDetail = false
        for (var p = item; p !== null; p = p.parent)
            inDetail = inDetail || p === detail.contentItem
        if (!inDetail)
            return
        var top = item.mapToItem(detail.contentItem, 0, 0).y - 12
        var bottom = top + item.height + 24
        if (top < detail.contentY)
            detail.contentY = Math.max(0, top)
        else if (bottom > detail.contentY + detail.height)
            detail.contentY = Math.min(Math.max(0, detail.contentHeight - detail.height), bottom - detail.height)
    }

    Shortcut {
        sequence: "Ctrl+F"
        onActivated: searchField.forceActiveFocus(Qt.ShortcutFocusReason)
    }
    Shortcut {
        sequences: ["Ctrl+[", "Alt+Left"]
        onActivated: view.controller.goBack()
    }
    Shortcut {
        sequences: ["Ctrl+]", "Alt+Right"]
        onActivated: view.controller.goForward()
    }

    // Sidebar.
    Rectangle {
        SplitView.minimumWidth: 228
        SplitView.preferredWidth: 228
        SplitView.maximumWidth: 300
        color: Qt.darker(SettingsColor.window, SettingsColor.dark ? 0.85 : 1.04)

        // Where the keyboard focus is, wherever Tab takes it. It rides on the focused control; it
        // is declared here because the split view would take it for a pane of its own.
        SettingsFocusFrame {
            id: focusFrame
            target: view.Window.activeFocusItem
            onParentChanged: if (focusFrame.parent !== null) view.reveal(focusFrame.parent)
        }

        ColumnLayout {
            anchors.fill: parent
            spacing: 0

            TextField {
                id: searchField
                objectName: "settingsSearch"
                Layout.fillWidth: true
                Layout.margins: 10
                placeholderText: "Search settings"
                text: view.controller.search
                onTextEdited: view.controller.search = text
            }

            ListView {
                id: list
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                model: view.controller.sidebarRows
                boundsBehavior: Flickable.StopAtBounds
                delegate: SidebarRow {
                    width: ListView.view.width
                    controller: view.controller
                }

                Text {
                    anchors.centerIn: parent
                    visible: list.count === 0
                    text: "No settings found"
                    textFormat: Text.PlainText
                    font.pixelSize: 11
                    color: SettingsColor.tertiary
                }
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.preferredHeight: 38
                Layout.leftMargin: 14
                Layout.rightMargin: 14
                spacing: 6
                Rectangle {
                    width: 5
                    height: 5
                    radius: 2.5
                    color: view.controller.agentsConnected >= 1 ? SettingsColor.green : SettingsColor.amber
                }
                Text {
                    text: view.controller.footerText
                    textFormat: Text.PlainText
                    font.pixelSize: 10
                    color: SettingsColor.secondary
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                    Layout.minimumWidth: 0
                }
                Text {
                    Layout.leftMargin: 4
                    text: view.controller.version
                    textFormat: Text.PlainText
                    font.pixelSize: 10
                    color: SettingsColor.tertiary
                }
            }
        }
    }

    // Detail column.
    Rectangle {
        SplitView.fillWidth: true
        color: SettingsColor.window

        ColumnLayout {
            anchors.fill: parent
            spacing: 0

            // Back and Forward: Linux windows have no toolbar in the title bar to hold them.
            RowLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 12
                Layout.topMargin: 6
                spacing: 2
                ToolButton {
                    icon.source: "image://symbol/chevron.left/" + SettingsColor.text.toString().substring(1)
                    enabled: view.controller.canGoBack
                    onClicked: view.controller.goBack()
                    ToolTip.visible: hovered
                    ToolTip.text: "Back (Ctrl+[)"
                    Accessible.name: "Back"
                }
                ToolButton {
                    icon.source: "image://symbol/chevron.right/" + SettingsColor.text.toString().substring(1)
                    enabled: view.controller.canGoForward
                    onClicked: view.controller.goForward()
                    ToolTip.visible: hovered
                    ToolTip.text: "Forward (Ctrl+])"
                    Accessible.name: "Forward"
                }
                Item { Layout.fillWidth: true }
            }

            Flickable {
                id: detail
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                contentWidth: width
                contentHeight: column.implicitHeight + 36
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

                ColumnLayout {
                    id: column
                    x: 28
                    y: 6
                    width: detail.width - 56
                    spacing: 22

                    SettingsPaneHeader {
                        objectName: "paneHeader"
                        title: view.controller.title
                        subtitle: view.controller.subtitle
                        pillText: view.controller.pillText
                        pillTone: view.controller.pillTone
                    }
                    Loader {
                        id: pane
                        Layout.fillWidth: true
                    }
                }
            }
        }

        // The toast: one sentence at the bottom centre, above the content, for four seconds. A
        // sentence wider than the column wraps, so it is read whole.
        Rectangle {
            id: toast
            readonly property bool shown: view.controller.toast.length > 0
            property string lastText
            anchors.horizontalCenter: parent.horizontalCenter
            y: shown ? parent.height - height - 16 : parent.height
            opacity: shown ? 1 : 0
            width: Math.min(toastText.implicitWidth + 28, parent.width - 32)
            height: toastText.implicitHeight + 16
            radius: toastText.lineCount > 1 ? 12 : height / 2
            color: SettingsColor.dark ? Qt.rgba(0.2, 0.2, 0.22, 0.96) : Qt.rgba(0.97, 0.97, 0.97, 0.97)
            border.width: 1
            border.color: SettingsColor.border
            visible: opacity > 0
            onShownChanged: if (shown) lastText = view.controller.toast
            Behavior on y { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }
            Behavior on opacity { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }

            Text {
                id: toastText
                anchors.centerIn: parent
                width: Math.min(implicitWidth, toast.parent.width - 60)
                text: view.controller.toast.length > 0 ? view.controller.toast : toast.lastText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                font.pixelSize: 12
                color: SettingsColor.text
            }
        }
    }
}
