import QtQuick
import Halvane

// One child of a stack, drawn compact. Loaded by URL because a view can't name its own type.
Loader {
    id: child
    required property widgetContent childContent
    property string fallbackTitle
    property bool actionsEnabled: false
    property string busy: ""
    property bool previewMode: false
    signal action(widgetAction action, var itemKey)

    Component.onCompleted: setSource("WidgetContentView.qml", { "content": childContent, "compact": true })
    Binding { target: child.item; property: "content"; value: child.childContent; when: child.item !== null }
    Binding { target: child.item; property: "fallbackTitle"; value: child.fallbackTitle; when: child.item !== null }
    Binding { target: child.item; property: "actionsEnabled"; value: child.actionsEnabled; when: child.item !== null }
    Binding { target: child.item; property: "busy"; value: child.busy; when: child.item !== null }
    Binding { target: child.item; property: "previewMode"; value: child.previewMode; when: child.item !== null }
    Connections {
        target: child.item
        ignoreUnknownSignals: true
        function onAction(action: widgetAction, itemKey: var) { child.action(action, itemKey) }
    }
}
