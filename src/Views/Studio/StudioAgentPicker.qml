pragma ComponentBehavior: Bound
import QtQuick
import Halvane

// The coding agents found on the user's PATH, one capsule each, with a highlight that slides to
// the chosen one; an orange notice when there is none.
Item {
    id: picker
    readonly property list<builderAgent> agents: WidgetBuilder.agents
    readonly property builderAgent chosen: WidgetBuilder.agent
    implicitWidth: agents.length ? capsule.width : notice.implicitWidth
    implicitHeight: agents.length ? capsule.height : notice.implicitHeight

    Text {
        id: notice
        visible: picker.agents.length === 0
        text: "No coding agent found. Install Claude Code, Codex or OpenCode."
        color: "#FF9500"
        font.pixelSize: 11
    }

    Rectangle {
        id: capsule
        visible: picker.agents.length > 0
        width: buttons.implicitWidth + 4
        height: buttons.implicitHeight + 4
        radius: height / 2
        color: Qt.rgba(1, 1, 1, 0.06)

        Rectangle {
            id: highlight
            property Item target: null
            visible: target !== null
            x: target ? target.x + 2 : 0
            y: 2
            width: target ? target.width : 0
            height: target ? target.height : 0
            radius: height / 2
            color: Qt.rgba(1, 1, 1, 0.15)
            Behavior on x { SpringAnimation { spring: 5; damping: 0.86 } }
            Behavior on width { SpringAnimation { spring: 5; damping: 0.86 } }
        }

        Row {
            id: buttons
            x: 2
            y: 2
            spacing: 2
            Repeater {
                model: picker.agents
                delegate: Item {
                    id: button
                    required property builderAgent modelData
                    readonly property bool selected: WidgetBuilder.hasAgent && picker.chosen.command === modelData.command
                                                     && picker.chosen.kind === modelData.kind
                    width: content.implicitWidth + 18
                    height: content.implicitHeight + 10
                    scale: area.pressed ? 0.92 : 1
                    onSelectedChanged: if (selected) highlight.target = button
                    Component.onCompleted: if (selected) highlight.target = button
                    Row {
                        id: content
                        anchors.centerIn: parent
                        spacing: 5
                        AgentIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            kind: button.modelData.kind
                            size: 15
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: button.modelData.name
                            color: button.selected ? "white" : Qt.rgba(1, 1, 1, 0.55)
                            font.pixelSize: 11
                            font.weight: Font.DemiBold
                        }
                    }
                    MouseArea {
                        id: area
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: WidgetBuilder.chooseAgent(button.modelData.command)
                    }
                }
            }
        }
    }
}
