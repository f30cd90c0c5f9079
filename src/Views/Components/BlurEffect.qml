import QtQuick
import Qt5Compat.GraphicalEffects

// The layer effect of a Blur: the layer puts its effect beside the blurred content, under the
// Blur whose radius it takes.
FastBlur {
    readonly property Blur owner: parent as Blur
    radius: owner ? owner.radius : 0
}
