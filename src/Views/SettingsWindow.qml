import QtQuick
import QtQuick.Window

Window {
    title: "Halvane Settings"
    width: 942
    height: 704
    color: "#1c1c1e"
}
