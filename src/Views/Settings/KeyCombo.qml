pragma ComponentBehavior: Bound
import QtQuick

// A row of key caps, one per entry, in order; the same key may show twice.
Row {
    id: combo
    property list<string> keys
    spacing: 4

    Repeater {
        model: combo.keys.length
        Keycap {
            required property int index
            text: combo.keys[index]
        }
    }
}
