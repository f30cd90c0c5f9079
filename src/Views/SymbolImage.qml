import QtQuick

// A bundled symbol drawn in one colour.
Image {
    property string name
    property color tint: "white"
    property real size: 12
    width: size
    height: size
    sourceSize.width: Math.ceil(size * 2)
    sourceSize.height: Math.ceil(size * 2)
    smooth: true
    fillMode: Image.PreserveAspectFit
    source: name.length ? "image://symbol/" + name + "/" + tint.toString().substring(1) : ""
}
