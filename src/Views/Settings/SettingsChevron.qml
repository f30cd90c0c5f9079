import QtQuick
import Halvane

// The trailing arrow of a row that opens another page.
SymbolImage {
    name: "chevron.right"
    size: 11
    tint: SettingsColor.tertiary
}
