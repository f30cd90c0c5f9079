pragma ComponentBehavior: Bound
import QtQuick
import Halvane

// Step 1: the four packs on cards, and beside them a miniature notch that shows, live, the tabs
// the current choice gives, with chips naming them. The page edits the flow's choice only.
Item {
    id: page
    required property OnboardingFlow flow
    property bool animated: true

    Row {
        x: 40
        y: 34
        spacing: 26

        Column {
            width: 430
            spacing: 16
            Column {
                width: parent.width
                spacing: 6
                Text {
                    width: parent.width
                    text: "What do you use your computer for?"
                    color: "white"
                    font.pixelSize: 28
                    font.bold: true
                    fontSizeMode: Text.HorizontalFit // the default family runs wider than the column
                    minimumPixelSize: 20
                }
                Text {
                    width: parent.width
                    text: "Pick as many as you like. You'll only see the tabs you need, and you can change them anytime in Settings."
                    wrapMode: Text.WordWrap
                    color: Qt.rgba(1, 1, 1, 0.65)
                    font.pixelSize: 14
                }
            }
            Grid {
                columns: 2
                columnSpacing: 12
                rowSpacing: 12
                Repeater {
                    model: page.flow.allPacks
                    delegate: PackCard {
                        required property string modelData
                        width: (430 - 12) / 2
                        pack: modelData
                        info: page.flow.info(modelData)
                        on: page.flow.packs.length >= 0 && page.flow.has(modelData) // re-read as the choice changes
                        onToggle: page.flow.toggle(modelData)
                    }
                }
            }
        }

        Column {
            width: 360
            spacing: 14
            topPadding: 14
            MiniScreen {
                width: 360
                height: 220
                wallpaper: page.flow.wallpaper
                MiniNotch {
                    anchors.horizontalCenter: parent.horizontalCenter
                    stage: MiniNotchStages.Open
                    tabs: page.flow.chosenTabs
                }
            }
            Column {
                width: parent.width
                spacing: 6
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "YOUR NOTCH"
                    color: Qt.rgba(1, 1, 1, 0.5)
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                    font.letterSpacing: 0.6
                }
                FlowLayout {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 350
                    spacing: 5
                    Repeater {
                        model: page.flow.chosenTabs
                        delegate: TabChip {
                            required property string modelData
                            tabKey: modelData
                        }
                    }
                }
                Text {
                    visible: page.flow.packs.length === 0
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "Pick at least one"
                    color: Qt.rgba(1, 1, 1, 0.5)
                    font.pixelSize: 12
                }
            }
        }
    }
}
