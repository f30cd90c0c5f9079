pragma ComponentBehavior: Bound
import QtQuick
import Halvane

// Each agent's row and its chip with its mark and name, for the logos render.
Rectangle {
    id: samples
    required property var sessions
    color: Qt.rgba(0.08, 0.08, 0.08, 1)

    readonly property var names: ({ "claude": "Claude Code", "codex": "Codex", "opencode": "OpenCode" })

    // The rows as wide as the open notch lays them.
    Column {
        id: rows
        x: (samples.width - width) / 2
        y: 16
        width: 644
        spacing: 10
        Repeater {
            model: samples.sessions
            delegate: AgentRow {
                required property agentSession modelData
                width: rows.width
                session: modelData
            }
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 18
            Repeater {
                model: ["claude", "codex", "opencode"]
                delegate: Rectangle {
                    id: chip
                    required property string modelData
                    width: chipRow.implicitWidth + 20
                    height: 32
                    radius: 16
                    color: "black"
                    Row {
                        id: chipRow
                        anchors.centerIn: parent
                        spacing: 6
                        AgentIcon { anchors.verticalCenter: parent.verticalCenter; kind: chip.modelData; size: 18 }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: samples.names[chip.modelData]
                            color: "white"
                            font.pointSize: 8.625 // 11.5 px
                            font.weight: Font.DemiBold
                        }
                    }
                }
            }
        }
    }
}
