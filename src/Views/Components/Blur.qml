import QtQuick

// Blurs its content by `radius`, for the blur-and-fade transitions of the notch. The software
// scene graph (off-screen renders) has no shader effects, so there the content shows unblurred,
// and the effect's file (with the effects module and its shader compiler, 7 MB once loaded) is
// never read.
Item {
    id: blur
    property real radius: 0
    default property alias content: inner.data

    Item {
        id: inner
        anchors.fill: parent
        layer.enabled: blur.radius > 0 && GraphicsInfo.api !== GraphicsInfo.Software
        // The layer makes its effect in a context of its own, so the effect is a file of its own.
        layer.effect: GraphicsInfo.api !== GraphicsInfo.Software && GraphicsInfo.api !== GraphicsInfo.Unknown
                      ? Qt.createComponent("BlurEffect.qml", Component.PreferSynchronous, inner) : null
    }
}
