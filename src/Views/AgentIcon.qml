import QtQuick

// The mark of a coding agent at a size: its logo when the agent's application is installed, else
// that application's icon, else a drawn mark in the agent's tint. The pictures come from the
// "agent" image provider, which builds them once per kind; it answers a one-pixel image when it
// has none, so a missing picture is a plain answer rather than a load error.
Item {
    id: icon
    property string kind: "other"
    property real size: 18
    width: size
    height: size

    // Tint and fallback symbol per kind.
    readonly property var marks: ({
        "claude": ["sparkle", "#D97857"],
        "codex": ["chevron.left.forwardslash.chevron.right", "#8C9EFF"],
        "opencode": ["chevron.right.square", "#D9D9D9"],
        "cursor": ["cursorarrow.rays", "#E6E6E6"]
    })
    readonly property var mark: marks[kind] || ["cpu", "#8E8E93"]
    readonly property color tint: mark[1]
    readonly property bool large: size >= 24

    readonly property bool hasLogo: logo.status === Image.Ready && logo.implicitWidth > 1
    readonly property bool hasAppIcon: !hasLogo && appIcon.status === Image.Ready && appIcon.implicitWidth > 1

    // The tile behind a large logo.
    Rectangle {
        visible: icon.hasLogo && icon.large
        anchors.centerIn: parent
        width: icon.size * 0.94
        height: width
        radius: icon.size * 0.27
        color: Qt.rgba(1, 1, 1, 0.08)
        border.color: Qt.rgba(1, 1, 1, 0.06)
        border.width: 1
    }

    Image {
        id: logo
        visible: icon.hasLogo
        anchors.centerIn: parent
        width: icon.large ? icon.size * 0.6 : icon.size
        height: width
        // A template logo comes back drawn in the tint given after the kind.
        source: "image://agent/" + icon.kind + "/" + String(icon.mark[1]).replace("#", "")
        sourceSize.width: Math.ceil(width * 2)
        sourceSize.height: Math.ceil(height * 2)
        fillMode: Image.PreserveAspectFit
        smooth: true
        mipmap: true
    }

    Image {
        id: appIcon
        visible: icon.hasAppIcon
        anchors.fill: parent
        source: logo.status === Image.Ready && !icon.hasLogo ? "image://agent/" + icon.kind + "/icon" : ""
        sourceSize.width: Math.ceil(icon.size * 2)
        sourceSize.height: Math.ceil(icon.size * 2)
        fillMode: Image.PreserveAspectFit
        smooth: true
        mipmap: true
    }

    // The drawn mark.
    Rectangle {
        visible: !icon.hasLogo && !icon.hasAppIcon
        anchors.centerIn: parent
        width: icon.size * 0.94
        height: width
        radius: icon.size * 0.27
        color: Qt.rgba(icon.tint.r, icon.tint.g, icon.tint.b, 0.18)

        SymbolImage {
            anchors.centerIn: parent
            name: icon.mark[0]
            tint: icon.mark[1]
            size: icon.size * 0.4
        }
    }
}
