pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Halvane

// The ready-made widgets: a grid filtered by category, and for the entry picked, its settings and
// the button that adds it to the notch.
Item {
    id: gallery
    property bool hasPicked: false  // whether an entry's form is open; none shows the grid
    property galleryEntry picked    // the entry whose form is open
    property galleryEntry blank
    property var values: ({})       // the settings being edited, by key
    property string error: ""
    property string category: "All"

    readonly property var shown: {
        const out = []
        for (const e of WidgetBuilder.gallery) {
            if (category === "All" || e.category === category)
                out.push(e)
        }
        return out
    }

    function installed(entry: galleryEntry): bool {
        const widgets = CustomWidgetStore.widgets
        for (let i = 0; i < widgets.length; ++i) {
            const id = widgets[i].widgetId
            if (id === entry.id || id.startsWith(entry.id + "-"))
                return true
        }
        return false
    }

    function open(entry: galleryEntry) {
        const v = {}
        for (const p of entry.params)
            v[p.key] = p.value
        values = v
        error = ""
        picked = entry
        hasPicked = true
    }

    function add(entry: galleryEntry) {
        var failure = WidgetBuilder.addFromGallery(entry.id, values)
        if (failure.length) {
            error = failure
            return
        }
        hasPicked = false
    }

    // The grid.
    Item {
        id: grid
        anchors.fill: parent
        opacity: gallery.hasPicked ? 0 : 1
        x: gallery.hasPicked ? -24 : 0
        visible: opacity > 0
        Behavior on opacity { SpringAnimation { spring: 5; damping: 0.86; epsilon: 0.01 } }
        Behavior on x { SpringAnimation { spring: 5; damping: 0.86 } }

        Row {
            id: chips
            width: parent.width
            spacing: 4
            Repeater {
                model: WidgetBuilder.galleryCategories
                delegate: Rectangle {
                    id: chip
                    required property string modelData
                    readonly property bool selected: gallery.category === modelData
                    width: chipLabel.implicitWidth + 18
                    height: chipLabel.implicitHeight + 8
                    radius: height / 2
                    color: Qt.rgba(1, 1, 1, selected ? 0.16 : 0.05)
                    scale: chipArea.pressed ? 0.92 : 1
                    Behavior on color { ColorAnimation { duration: 200 } }
                    Text {
                        id: chipLabel
                        anchors.centerIn: parent
                        text: chip.modelData
                        color: chip.selected ? "white" : Qt.rgba(1, 1, 1, 0.55)
                        font.pixelSize: 11
                        font.weight: Font.DemiBold
                    }
                    MouseArea {
                        id: chipArea
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: gallery.category = chip.modelData
                    }
                }
            }
        }
        Text {
            anchors.right: parent.right
            anchors.verticalCenter: chips.verticalCenter
            text: "Free data sources · no keys needed"
            color: Qt.rgba(1, 1, 1, 0.55)
            font.pixelSize: 11
        }

        Flickable {
            anchors.top: chips.bottom
            anchors.topMargin: 8
            width: parent.width
            height: parent.height - y
            contentHeight: cards.height + 4
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            Grid {
                id: cards
                width: parent.width
                columns: 4
                columnSpacing: 8
                rowSpacing: 8
                readonly property real cell: (width - 3 * columnSpacing) / 4
                Repeater {
                    model: gallery.shown
                    delegate: GalleryCard {
                        required property galleryEntry modelData
                        objectName: "card-" + modelData.id
                        entry: modelData
                        width: cards.cell
                        installed: gallery.installed(modelData)
                        onOpen: gallery.open(modelData)
                    }
                }
            }
        }
    }

    // The detail form of the picked entry.
    Item {
        id: detail
        anchors.fill: parent
        opacity: gallery.hasPicked ? 1 : 0
        x: gallery.hasPicked ? 0 : 24
        visible: opacity > 0
        focus: gallery.hasPicked
        onFocusChanged: if (focus) forceActiveFocus()
        Behavior on opacity { SpringAnimation { spring: 5; damping: 0.86; epsilon: 0.01 } }
        Behavior on x { SpringAnimation { spring: 5; damping: 0.86 } }
        readonly property galleryEntry entry: gallery.hasPicked ? gallery.picked : gallery.blank
        readonly property string tint: gallery.hasPicked ? entry.tint : "white"

        Row {
            id: head
            width: parent.width
            spacing: 10
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 22
                height: 22
                radius: 11
                color: Qt.rgba(1, 1, 1, 0.09)
                scale: backArea.pressed ? 0.92 : 1
                SymbolImage {
                    anchors.centerIn: parent
                    name: "chevron.left"
                    size: 10
                    tint: Qt.rgba(1, 1, 1, 0.7)
                }
                MouseArea {
                    id: backArea
                    anchors.fill: parent
                    onClicked: gallery.hasPicked = false
                }
            }
            RowTile {
                anchors.verticalCenter: parent.verticalCenter
                size: 30
                tint: detail.tint
                SymbolImage {
                    name: detail.entry.symbol
                    size: 13
                    tint: detail.tint
                }
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: head.width - 72
                spacing: 1
                Text {
                    objectName: "pickedTitle"
                    text: detail.entry.title
                    color: "white"
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                }
                Text {
                    width: parent.width
                    text: detail.entry.blurb + " Refreshes every " + detail.entry.refresh + "."
                    color: Qt.rgba(1, 1, 1, 0.55)
                    font.pixelSize: 11
                    elide: Text.ElideRight
                }
            }
        }

        Row {
            id: settings
            anchors.top: head.bottom
            anchors.topMargin: 10
            width: parent.width
            spacing: 10
            visible: detail.entry.params.length > 0
            readonly property real flexible: {
                let fixed = 0, free = 0
                for (const p of detail.entry.params) {
                    if (p.hasOptions) fixed += 150
                    else free += 1
                }
                const room = width - fixed - spacing * Math.max(0, detail.entry.params.length - 1)
                return free > 0 ? room / free : 0
            }
            Repeater {
                model: detail.entry.params
                delegate: GallerySettingField {
                    required property galleryParam modelData
                    param: modelData
                    width: modelData.hasOptions ? 150 : settings.flexible
                    value: gallery.values[modelData.key] !== undefined ? gallery.values[modelData.key] : ""
                    onEdited: text => {
                        const v = Object.assign({}, gallery.values)
                        v[modelData.key] = text
                        gallery.values = v
                    }
                    onSubmitted: gallery.add(detail.entry)
                }
            }
        }
        Text {
            anchors.top: head.bottom
            anchors.topMargin: 10
            visible: detail.entry.params.length === 0
            text: "Nothing to set up."
            color: Qt.rgba(1, 1, 1, 0.55)
            font.pixelSize: 12
        }

        Item {
            anchors.bottom: parent.bottom
            width: parent.width
            height: addButton.height
            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 5
                width: parent.width - addButton.width - 10
                SymbolImage {
                    visible: gallery.error.length > 0
                    anchors.verticalCenter: parent.verticalCenter
                    name: "exclamationmark.triangle.fill"
                    size: 11
                    tint: "#FF9500"
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 16
                    text: gallery.error.length ? gallery.error : "Edit it later with your agent, or in any text editor."
                    color: gallery.error.length ? "#FF9500" : Qt.rgba(1, 1, 1, 0.55)
                    font.pixelSize: 11
                    elide: Text.ElideRight
                }
            }
            Rectangle {
                id: addButton
                objectName: "addToNotch"
                anchors.right: parent.right
                width: addRow.implicitWidth + 28
                height: addRow.implicitHeight + 14
                radius: height / 2
                color: detail.tint
                scale: addArea.pressed ? 0.92 : 1
                Behavior on scale { SpringAnimation { spring: 8; damping: 0.6 } }
                Row {
                    id: addRow
                    anchors.centerIn: parent
                    spacing: 6
                    SymbolImage {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "plus"
                        size: 11
                        tint: "black"
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Add to notch"
                        color: "black"
                        font.pixelSize: 12
                        font.weight: Font.DemiBold
                    }
                }
                MouseArea {
                    id: addArea
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: gallery.add(detail.entry)
                }
            }
        }

        // Return adds, as the window's default action.
        Keys.onReturnPressed: gallery.add(detail.entry)
        Keys.onEnterPressed: gallery.add(detail.entry)
    }
}
