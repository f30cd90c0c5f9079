pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Halvane

// The System tab: the latest sample of the computer as a row of gauge cards (CPU, memory,
// battery when there is one, disk). The cards and their texts come from the store.
Item {
    id: view

    RowLayout {
        anchors.fill: parent
        spacing: 10
        Repeater {
            // By count, so each gauge stays as its figures change and can count them over.
            model: SystemStore.cards.length
            delegate: StatGauge {
                required property int index
                readonly property statGauge card: SystemStore.cards[index]
                objectName: "statGauge"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: 1
                title: card.title
                icon: card.icon
                value: card.value
                text: card.text
                caption: card.caption
                color: card.color
            }
        }
    }
}
