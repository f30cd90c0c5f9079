pragma ComponentBehavior: Bound
import QtQuick
import Halvane

// Step 4: the permissions and agent connections the chosen packs need, one row each, read again
// every second while shown. Every row can be skipped.
Item {
    id: page
    required property OnboardingFlow flow
    property bool animated: true

    // The page's own model, owned by this page.
    readonly property PermissionsModel permissions: OnboardingSession.newPermissions(page)
    Binding { target: page.permissions; property: "packs"; value: page.flow.packs }
    Binding { target: page.permissions; property: "running"; value: page.animated }

    Column {
        x: (page.width - width) / 2
        y: 44
        width: 640
        spacing: 18
        Column {
            width: parent.width
            spacing: 6
            Text {
                text: "A few permissions"
                color: "white"
                font.pixelSize: 28
                font.bold: true
            }
            Text {
                width: parent.width
                wrapMode: Text.WordWrap
                text: "Only what your picks need. Everything stays on this computer, and you can skip any of these."
                color: Qt.rgba(1, 1, 1, 0.65)
                font.pixelSize: 14
            }
        }
        Column {
            width: parent.width
            spacing: 9
            Repeater {
                model: page.permissions.items
                delegate: Rectangle {
                    id: row
                    required property string modelData
                    readonly property color tint: page.permissions.tintName(modelData)
                    // Re-read on every tick of the page.
                    readonly property bool granted: page.permissions.tick >= 0 && page.permissions.granted(row.modelData)
                    readonly property bool agents: modelData === "agents"
                    width: parent.width
                    height: 62
                    radius: 14
                    color: Qt.rgba(1, 1, 1, 0.055)
                    border.width: 1
                    border.color: Qt.rgba(1, 1, 1, 0.08)
                    Row {
                        x: 12
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 13
                        Rectangle {
                            width: 38
                            height: 38
                            radius: 11
                            color: Qt.rgba(row.tint.r, row.tint.g, row.tint.b, 0.16)
                            SymbolImage { anchors.centerIn: parent; name: page.permissions.symbol(row.modelData); size: 17; tint: row.tint }
                        }
                        Column {
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 2
                            Text {
                                text: page.permissions.title(row.modelData)
                                color: "white"
                                font.pixelSize: 14
                                font.weight: Font.DemiBold
                            }
                            Text {
                                width: 420
                                elide: Text.ElideRight
                                textFormat: Text.PlainText
                                readonly property bool failed: row.agents && page.permissions.hookError.length > 0
                                text: failed ? page.permissions.hookError : page.permissions.why(row.modelData)
                                color: failed ? "#ff9f0a" : Qt.rgba(1, 1, 1, 0.58)
                                font.pixelSize: 12
                            }
                        }
                    }
                    Row {
                        visible: row.granted
                        anchors.right: parent.right
                        anchors.rightMargin: 14
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 5
                        SymbolImage { anchors.verticalCenter: parent.verticalCenter; name: "checkmark.circle.fill"; size: 13; tint: "#30d158" }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: row.agents ? "Connected" : "Allowed"
                            color: "#30d158"
                            font.pixelSize: 13
                            font.weight: Font.DemiBold
                        }
                    }
                    GlassButton {
                        visible: !row.granted
                        anchors.right: parent.right
                        anchors.rightMargin: 12
                        anchors.verticalCenter: parent.verticalCenter
                        prominent: true
                        text: row.agents ? "Connect" : "Allow"
                        onClicked: page.permissions.request(row.modelData)
                    }
                }
            }
        }
    }
}
