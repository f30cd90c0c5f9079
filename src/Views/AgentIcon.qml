import QtQuick

// The mark of a coding agent in a square: its glyph in the agent's colour on a rounded tile.
Rectangle {
    id: icon
    property string kind: "other"
    property real size: 18
    width: size
    height: size
    radius: size * 0.26
    color: Qt.rgba(1, 1, 1, 0.1)
    border.color: Qt.rgba(1, 1, 1, 0.12)
    border.width: 0.5

    readonly property var marks: ({
        "claude": ["sparkle", "#D97857"],
        "codex": ["chevron.left.forwardslash.chevron.right", "#8C9EFF"],
        "opencode": ["chevron.right.square", "#D9D9D9"],
        "cursor": ["cursorarrow.rays", "#E6E6E6"]
    })
    readonly property var mark: marks[kind] || ["cpu", "#8E8E93"]

    SymbolImage {
        anchors.centerIn: parent
        name: icon.mark[0]
        tint: icon.mark[1]
        size: icon.size * 0.62
    }
}
