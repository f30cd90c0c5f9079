import QtQuick

// A view framed for the command-line pictures: 644 × 210 points of it, centred with 6 points
// on every side, on black.
Rectangle {
    id: frame
    required property url view
    property var initial: ({})
    width: 656
    height: 222
    color: "black"

    Loader {
        id: loader
        x: 6
        y: 6
        width: 644
        height: 210
        Component.onCompleted: setSource(frame.view, frame.initial)
    }
}
