import QtQuick
import Halvane

// Shows a view of the module by its file path ("Command/CommandBarView.qml"). The path must be a
// view of the module, and one that fails to load is reported. `properties` are given to
// the view when it is created and again whenever they change. `available` says whether a view
// shows.
//
// `identity` names what the view shows (a tab's key): when it changes, the view is made anew even
// though its file stays the same, so nothing of what it showed before carries over. The new view
// is made once the change has settled: the identity and the properties usually follow one change
// of the model through separate bindings, and the view must start from the final ones.
Item {
    id: slot
    property string path
    property var properties: ({})
    property var identity
    readonly property bool available: component !== null
    readonly property Item item: loader.item as Item
    readonly property Component component: {
        if (!path)
            return null
        const c = Qt.createComponent(Qt.resolvedUrl("../" + path), Component.PreferSynchronous)
        if (c.status === Component.Ready)
            return c
        console.warn("ViewSlot: " + c.errorString())
        return null
    }

    // The identity the current view was made for, and whether it was made in the change that is
    // still going on (then it already is the view of the new identity).
    property var madeFor
    property bool madeJustNow: false

    function apply() {
        const view = loader.item
        if (!view)
            return
        for (const name in slot.properties)
            if (name in view && view[name] !== slot.properties[name])
                view[name] = slot.properties[name]
    }
    function renew() {
        if (!loader.item || slot.madeFor === slot.identity)
            return
        loader.active = false
        loader.active = Qt.binding(() => slot.component !== null)
    }
    function settled() { slot.madeJustNow = false }

    onPropertiesChanged: apply()
    onIdentityChanged: {
        if (madeJustNow)
            madeFor = identity
        else
            renewSoon.start()
    }

    // Both run once the current round of events is through; asking twice meanwhile runs them once.
    Timer { id: renewSoon; interval: 0; onTriggered: slot.renew() }
    Timer { id: settleSoon; interval: 0; onTriggered: slot.settled() }

    Loader {
        id: loader
        anchors.fill: parent
        active: slot.component !== null
        onLoaded: {
            slot.madeFor = slot.identity
            slot.madeJustNow = true
            settleSoon.start()
            slot.apply()
        }
        sourceComponent: slot.component
    }
}
