import QtQuick
import Halvane

// The title, symbol and widget of a tab key: built-in tabs from the notch model, custom widget
// tabs ("custom:<id>") from the widget store. The functions stay without type annotations:
// compiled ahead of time, widgetOf handed its bindings undefined instead of the widget.
QtObject {
    function widgetOf(key) {
        if (!key.startsWith("custom:"))
            return null
        void CustomWidgetStore.widgets // a binding that asks follows the list
        return CustomWidgetStore.widget(key.substring(7))
    }
    function titleOf(key) {
        if (!key.startsWith("custom:"))
            return NotchModel.tabFor(key).title
        const w = widgetOf(key)
        return w ? w.title : key.substring(7)
    }
    function symbolOf(key) {
        if (!key.startsWith("custom:"))
            return NotchModel.tabFor(key).symbol
        const w = widgetOf(key)
        return w && w.icon ? w.icon : "puzzlepiece.extension"
    }
}
