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
    // The window's own flow, owned by this view.
    readonly property OnboardingFlow flow: OnboardingSession.newFlow(view)
    width: 900
    height: 590

    Component.onCompleted: {
        if (view.initialPacks !== null)
            view.flow.packs = view.initialPacks
        if (view.initialStep > 0)
            view.flow.go(view.initialStep)
        else
            view.showPage()
    }

    // Return is each step's main action; Back is Ctrl+Left or Alt+Left.
    function primary() {
        if (view.flow.step === view.flow.lastStep)
            view.flow.finish(true)
        else
            view.flow.next()
    }
    Shortcut {
        sequences: ["Return", "Enter"]
        onActivated: view.primary()
    }
    Shortcut {
        sequences: ["Ctrl+Left", "Alt+Left"]
        onActivated: view.flow.back()
    }

    OnboardingBackground {
        anchors.fill: parent
        tint: view.flow.tint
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
                from: view.flow.forward ? 40 : -40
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
        const name = view.pages[Math.min(Math.max(view.flow.step, 0), view.pages.length - 1)]
        pageLoader.setSource(name + ".qml", { flow: view.flow, animated: view.animated })
    }
    Connections {
        target: view.flow
        function onStepChanged() { view.showPage() }
    }

    // The footer keeps its height on the first step, where it shows nothing.
    Item {
        id: footer
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 38 + 6 + 26
        opacity: view.flow.step === 0 ? 0 : 1
        // Hidden, it takes neither clicks nor the keyboard's focus.
        enabled: opacity > 0
        readonly property bool middle: view.flow.step >= 1 && view.flow.step < view.flow.lastStep

        GlassButton {
            visible: footer.middle
            x: 32
            y: 6
            labelWidth: 70
            text: "Back"
            onClicked: view.flow.back()
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            y: 6 + 19 - 3.5
            spacing: 7
            Repeater {
                model: view.flow.lastStep + 1
                delegate: Rectangle {
                    id: dot
                    required property int index
                    width: index === view.flow.step ? 22 : 7
                    height: 7
                    radius: 3.5
                    color: index === view.flow.step ? "white"
                         : Qt.rgba(1, 1, 1, index < view.flow.step ? 0.5 : 0.18)
                    Behavior on width { NumberAnimation { duration: 300; easing.type: Easing.OutCubic } }
                    KeyTap {
                        anchors.margins: -4
                        ringRadius: height / 2
                        onClicked: view.flow.dotTapped(dot.index)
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
            enabled: view.flow.canContinue
            text: view.flow.step === 2 || view.flow.step === 3 ? "Next" : "Continue"
            symbol: "arrow.right"
            onClicked: view.flow.next()
        }
    }
}
