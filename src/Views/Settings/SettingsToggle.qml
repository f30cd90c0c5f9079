import QtQuick
import QtQuick.Controls

// A compact on/off switch without a label. Bind `isOn` to the value and write it back in
// `onToggled`, which only a user's flip sends.
Switch {
    id: toggle
    property alias isOn: toggle.checked
    text: ""
    padding: 0
    scale: 0.82
}
