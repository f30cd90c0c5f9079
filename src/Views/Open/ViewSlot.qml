import QtQuick

// Shows a view of the module by its file path ("Command/CommandBarView.qml"), if that view is in
// this build; views of later subsystems plug in by simply existing at their path. `properties`
// are given to the view when it is created. `available` says whether the file was found.
Item {
    id: slot
    property string path
    property var properties: ({})
    readonly property bool available: component !== null
    readonly property Item item: loader.item
    // A path that isn't in the module answers null, without a warning.
    readonly property var component: {
        if (!path)
            return null
        const c = Qt.createComponent(Qt.resolvedUrl("../" + path), Component.PreferSynchronous)
        return c.status === Component.Ready ? c : null
    }

    Loader {
        id: loader
        anchors.fill: parent
        active: slot.component !== null
        onLoaded: {
            for (const name in slot.properties)
                if (name in item)
                    item[name] = slot.properties[name]
        }
        sourceComponent: slot.component
    }
}
