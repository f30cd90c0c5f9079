import QtQuick
import Halvane

// The title, symbol and widget of a tab key: built-in tabs from the notch model, custom widget
// tabs ("custom:<id>") from the widget store.
QtObject {
    function widgetOf(key: string) {
        if (!key.startsWith("custom:"))
            return null
        const id = key.substring(7)
        for (const w of CustomWidgetStore.widgets)
            if (w.widgetId === id)
                return w
        return null
    }
    function titleOf(key: string): string {
        if (!key.startsWith("custom:"))
            return NotchModel.tabFor(key).title
        const w = widgetOf(key)
        return w ? w.title : key.substring(7)
    }
    function symbolOf(key: string): string {
        if (!key.startsWith("custom:"))
            return NotchModel.tabFor(key).symbol
        const w = widgetOf(key)
        return w && w.icon ? w.icon : "puzzlepiece.extension"
    }
}
