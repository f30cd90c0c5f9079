import QtQuick
import QtQuick.Layouts
import Halvane

// A rounded card holding a column of rows; the rows pad themselves.
Rectangle {
    default property alias content: column.data
    Layout.fillWidth: true
    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight
    radius: 12
    color: SettingsColor.card

    ColumnLayout {
        id: column
        width: parent.width
        spacing: 0
    }
}
