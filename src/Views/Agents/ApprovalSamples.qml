import QtQuick
import Halvane

// Two sessions waiting for a permission, one under the other, for the approval render.
Rectangle {
    id: samples
    required property agentSession first
    required property agentSession second
    color: "black"

    Column {
        anchors.centerIn: parent
        width: 644
        spacing: 4
        AgentRow { width: parent.width; session: samples.first }
        AgentRow { width: parent.width; session: samples.second }
    }
}
