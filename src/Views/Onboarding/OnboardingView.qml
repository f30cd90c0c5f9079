pragma ComponentBehavior: Bound

import QtQuick
import Halvane

// The welcome window's content: the tinted background, the page of the current step, and the
// footer with Back, the step dots and Continue. A page starts afresh each time its step shows.
Item {
    id: view
    property int initialStep: 0
    property var initialPacks: null // raw pack names; null keeps the saved choice
    property bool animated: true    // false draws every page settled, for renders
    readonly property OnboardingFlow flow: flowObject
    width: 900
    height: 590

    OnboardingFlow {
        id: flowObject
        session: OnboardingSession
    }
    Component.onCompleted: {
        if (view.initialPacks !== null)
            flowObject.packs = view.initialPacks
        if (view.initialStep > 0)
            flowObject.go(view.initialStep)
        else
            view.showPage()
    }

    // Return is each step's main action; Back is Ctrl+Left or Alt+Left.
    function primary() {
        if (flowObject.step === flowObject.lastStep)
            flowObject.finish(true)
        else
            flowObject.next()
    }
    Shortcut {
        sequences: ["Return", "Enter"]
        onActivated: view.primary()
    }
    Shortcut {
        sequences: ["Ctrl+Left", "Alt+Left"]
        onActivated: flowObject.back()
    }

    OnboardingBackground {
        anchors.fill: parent
        tint: flowObject.tint
    }

    Item {
        id: pageArea
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: footer.top
        clip: true

        Loader {
            id: pageLoader
            objectName: "page"
            width: pageArea.width
            height: pageArea.height
            onLoaded: if (view.animated) entry.restart()
            NumberAnimation {
                id: entry
                target: pageLoader
                properties: "x"
                from: flowObject.forward ? 40 : -40
                to: 0
                duration: 450
                easing.type: Easing.OutCubic
            }
            NumberAnimation {
                target: pageLoader
                property: "opacity"
                running: entry.running
                from: 0
                to: 1
                duration: 350
            }
        }
    }

    // Each step's page is made anew when the step shows, so its own state starts afresh.
    readonly property list<string> pages: ["WelcomePage", "PacksPage", "TryPage", "SearchPage", "PermissionsPage", "DonePage"]
    function showPage() {
        const name = view.pages[Math.min(Math.max(flowObject.step, 0), view.pages.length - 1)]
        pageLoader.setSource(name + ".qml", { flow: flowObject, animated: view.animated })
    }
    Connections {
        target: flowObject
        function onStepChanged() { view.showPage() }
    }

    // The footer keeps its height on the first step, where it shows nothing.
    Item {
        id: footer
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 38 + 6 + 26
        opacity: flowObject.step === 0 ? 0 : 1
        // Hidden, it takes neither clicks nor the keyboard's focus.
        enabled: opacity > 0
        readonly property bool middle: flowObject.step >= 1 && flowObject.step < flowObject.lastStep

        GlassButton {
            visible: footer.middle
            x: 32
            y: 6
            labelWidth: 70
            text: "Back"
            onClicked: flowObject.back()
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            y: 6 + 19 - 3.5
            spacing: 7
            Repeater {
                model: flowObject.lastStep + 1
                delegate: Rectangle {
                    id: dot
                    required property int index
                    width: index === flowObject.step ? 22 : 7
                    height: 7
                    radius: 3.5
                    color: index === flowObject.step ? "white"
                         : Qt.rgba(1, 1, 1, index < flowObject.step ? 0.5 : 0.18)
                    Behavior on width { NumberAnimation { duration: 300; easing.type: Easing.OutCubic } }
                    KeyTap {
                        anchors.margins: -4
                        ringRadius: height / 2
                        onClicked: flowObject.dotTapped(dot.index)
                    }
                }
            }
        }
        GlassButton {
            visible: footer.middle
            anchors.right: parent.right
            anchors.rightMargin: 32
            y: 6
            prominent: true
            labelWidth: 110 - 28
            enabled: flowObject.canContinue
            text: flowObject.step === 2 || flowObject.step === 3 ? "Next" : "Continue"
            symbol: "arrow.right"
            onClicked: flowObject.next()
        }
    }
}
