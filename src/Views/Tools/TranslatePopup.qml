import QtQuick
import QtQuick.Controls
import Halvane

// The Translate popup, under the button it belongs to: the clipboard text, its offline
// translation and the language pair. A click outside or Escape dismisses it.
Popup {
    id: popup
    property Item anchor
    // The popup stays inside this item (the tab's area in the open notch): where the space under
    // the button is too short it rises, over the button if need be.
    property Item bounds

    function pairIndex(pair: string): int {
        var pairs = QuickToolsStore.translation.pairs
        for (var i = 0; i < pairs.length; ++i) {
            if (pairs[i] === pair)
                return i
        }
        return -1
    }

    parent: anchor
    x: anchor ? (anchor.width - width) / 2 : 0
    y: !anchor ? 0
        : !bounds ? anchor.height + 6
        : Math.max(bounds.mapToItem(anchor, 0, 0).y,
                   Math.min(anchor.height + 6, bounds.mapToItem(anchor, 0, bounds.height).y - height))
    width: 260
    padding: 12
    modal: false
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    background: Rectangle {
        color: Qt.rgba(0.11, 0.11, 0.12, 0.98)
        radius: 12
        border.color: Qt.rgba(1, 1, 1, 0.12)
        border.width: 0.5
    }

    contentItem: Column {
        spacing: 8
        Text {
            objectName: "source"
            width: parent.width
            text: QuickToolsStore.translation.text
            textFormat: Text.PlainText
            color: Qt.rgba(1, 1, 1, 0.6)
            font.pixelSize: 12
            wrapMode: Text.Wrap
            maximumLineCount: 4
            elide: Text.ElideRight
        }
        Rectangle {
            width: parent.width
            height: 0.5
            color: Qt.rgba(1, 1, 1, 0.12)
        }
        // A few lines at most, so a long answer or a translator's long complaint stays inside the
        // notch; cut with "…", it shows whole in the tooltip.
        Text {
            id: translated
            objectName: "translated"
            width: parent.width
            text: QuickToolsStore.translation.busy ? "…"
                : QuickToolsStore.translation.note.length > 0 ? QuickToolsStore.translation.note
                : QuickToolsStore.translation.translated
            textFormat: Text.PlainText
            color: QuickToolsStore.translation.note.length > 0 ? Qt.rgba(1, 1, 1, 0.55) : "white"
            font.pixelSize: 13
            wrapMode: Text.Wrap
            maximumLineCount: 4
            elide: Text.ElideRight
            PanelToolTip {
                objectName: "translatedTip"
                text: translated.truncated ? translated.text : ""
                textFormat: Text.PlainText
            }
        }
        ComboBox {
            objectName: "pair"
            visible: QuickToolsStore.translation.pairs.length > 1
            width: parent.width
            model: QuickToolsStore.translation.pairs
            currentIndex: popup.pairIndex(QuickToolsStore.translation.pair)
            onActivated: index => QuickToolsStore.translation.pair = QuickToolsStore.translation.pairs[index]
        }
    }
}
