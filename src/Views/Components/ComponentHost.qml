import QtQuick

// Shows one instance of `sourceComponent` while `active`, as a Loader does, but creates it from
// the component's own context. Qt 6.4's Loader creates its item in a context of its own, where a
// component of a file with bound components refuses to be created; hosting it here lets such
// files keep their ids qualified.
//
// The item always takes the host's width. It takes the host's height too, unless
// `followItemHeight` is set: then the host is as tall as the item makes itself.
Item {
    id: host
    property Component sourceComponent: null
    property bool active: true
    property bool followItemHeight: false
    readonly property Item item: host.current
    property Item current: null
    property bool ready: false

    implicitWidth: host.current ? host.current.implicitWidth : 0
    implicitHeight: !host.current ? 0 : host.followItemHeight ? host.current.height : host.current.implicitHeight

    function rebuild() {
        if (!host.ready)
            return
        const old = host.current
        host.current = null
        if (old) {
            old.visible = false
            old.destroy()
        }
        if (!host.active || !host.sourceComponent)
            return
        // Sized before it completes, as a Loader sizes its item: a view that lays itself out as it
        // completes (a list fills the height it has) must not first grow to its implicit size.
        const made = host.sourceComponent.createObject(host, host.followItemHeight ? { "width": host.width }
                                                                                   : { "width": host.width, "height": host.height })
        if (!made)
            return
        made.width = Qt.binding(() => host.width)
        if (!host.followItemHeight)
            made.height = Qt.binding(() => host.height)
        host.current = made
    }
    onSourceComponentChanged: host.rebuild()
    onActiveChanged: host.rebuild()
    onFollowItemHeightChanged: host.rebuild()
    Component.onCompleted: {
        host.ready = true
        host.rebuild()
    }
}
