pragma ComponentBehavior: Bound

import QtQuick
import Halvane

// The one view of the notch panel: the black notch-shaped surface with, while open, the open
// notch, and while closed, the first alert banner of the queue, or else the live activity of
// highest priority beside the notch.
Item {
    id: root
    readonly property bool expanded: NotchModel.expanded
    // The banner shows the first queued alert; the live activity shows while no banner does.
    readonly property bool banner: !expanded && AlertCenter.hasCurrent
    readonly property alertBanner alert: AlertCenter.current
    readonly property bool hasLive: !expanded && !banner && LiveActivities.hasCurrent
    readonly property liveActivity live: LiveActivities.current
    readonly property size notch: NotchModel.notchSize
    readonly property real scaleFactor: NotchModel.scale
    readonly property size surfaceSize: expanded ? NotchGeometry.openSize(scaleFactor)
        : banner ? NotchGeometry.bannerSize(notch) : NotchGeometry.closedSize(notch, hasLive)
    readonly property real surfaceWidth: surfaceSize.width
    readonly property real surfaceHeight: surfaceSize.height

    // The window controller keeps the banner clickable while it shows; only this view writes it.
    onBannerChanged: NotchModel.bannerShowing = banner
    Component.onCompleted: NotchModel.bannerShowing = banner

    NotchShape {
        id: surface
        anchors.top: parent.top
        anchors.horizontalCenter: parent.horizontalCenter
        width: root.surfaceWidth
        height: root.surfaceHeight
        topRadius: root.expanded ? NotchGeometry.openTopRadius
            : root.banner ? NotchGeometry.bannerTopRadius : NotchGeometry.closedTopRadius
        bottomRadius: root.expanded ? NotchGeometry.openBottomRadiusAt(root.scaleFactor)
            : root.banner ? NotchGeometry.bannerBottomRadius
            : root.hasLive ? NotchGeometry.liveBottomRadius : NotchGeometry.closedBottomRadius
        fillColor: root.expanded ? NotchModel.openColor : "black"
        // The open panel casts a soft shadow into the window's margin (the closed notch none).
        // The software scene graph has no shader effects, so there it has none.
        layer.enabled: root.expanded && GraphicsInfo.api !== GraphicsInfo.Software
        // The layer makes its effect in a context of its own, so the effect is a file of its own,
        // read only where there are shader effects: the effects module brings a shader compiler
        // of 7 MB.
        layer.effect: GraphicsInfo.api !== GraphicsInfo.Software && GraphicsInfo.api !== GraphicsInfo.Unknown
                      ? Qt.createComponent("NotchShadow.qml", Component.PreferSynchronous, surface) : null

        Behavior on width { NumberAnimation { duration: root.expanded ? 420 : 320; easing.type: Easing.OutBack; easing.overshoot: 0.6 } }
        Behavior on height { NumberAnimation { duration: root.expanded ? 420 : 320; easing.type: Easing.OutBack; easing.overshoot: 0.6 } }

        TapHandler {
            enabled: !root.expanded && !root.banner
            onTapped: App.expandFromTap()
        }
    }

    // The open notch: fades in growing from 86 % at the top and sharpening from a blur of 8.
    ComponentHost {
        active: root.expanded
        anchors.top: parent.top
        anchors.horizontalCenter: parent.horizontalCenter
        width: root.surfaceWidth - NotchGeometry.openInset * root.scaleFactor
        height: root.surfaceHeight
        sourceComponent: Blur {
            id: openBlur
            radius: 8
            opacity: 0
            scale: 0.86
            transformOrigin: Item.Top
            Component.onCompleted: {
                radius = 0
                opacity = 1
                scale = 1
            }
            Behavior on radius { SequentialAnimation { PauseAnimation { duration: 40 } NumberAnimation { duration: 380; easing.type: Easing.OutCubic } } }
            Behavior on opacity { SequentialAnimation { PauseAnimation { duration: 40 } NumberAnimation { duration: 300 } } }
            Behavior on scale { SequentialAnimation { PauseAnimation { duration: 40 } SpringAnimation { spring: 4; damping: 0.3; epsilon: 0.002 } } }
            ExpandedView {
                anchors.top: parent.top
                anchors.horizontalCenter: parent.horizontalCenter
                scale: root.scaleFactor
                transformOrigin: Item.Top
            }
        }
    }

    // The live activity beside the notch; a new activity (another id) fades in from a blur of 4.
    ComponentHost {
        active: root.hasLive
        anchors.top: parent.top
        anchors.horizontalCenter: parent.horizontalCenter
        width: root.surfaceWidth - 2 * NotchGeometry.ear
        height: root.notch.height
        sourceComponent: Blur {
            id: liveBlur
            // The activity shown: the store's while there is one, and the last one while the host
            // takes this item down, so the view never reads an empty activity.
            property liveActivity shown: root.live
            readonly property string liveId: shown.id
            property bool animate: true
            radius: 4
            opacity: 0
            Component.onCompleted: {
                shown = root.live
                appear()
            }
            Connections {
                target: root
                function onLiveChanged() { liveBlur.follow() }
                function onHasLiveChanged() { liveBlur.follow() }
            }
            onLiveIdChanged: {
                animate = false
                radius = 4
                opacity = 0
                animate = true
                appear()
            }
            function follow() {
                if (root.hasLive)
                    liveBlur.shown = root.live
            }
            function appear() {
                radius = 0
                opacity = 1
            }
            Behavior on radius { enabled: liveBlur.animate; NumberAnimation { duration: 300; easing.type: Easing.OutCubic } }
            Behavior on opacity { enabled: liveBlur.animate; NumberAnimation { duration: 300; easing.type: Easing.OutCubic } }
            LiveActivityView {
                anchors.fill: parent
                live: liveBlur.shown
                notchWidth: root.notch.width
                side: NotchModel.liveSide
            }
        }
    }

    // The alert banner under the closed notch; a new alert fades in.
    ComponentHost {
        active: root.banner
        anchors.top: parent.top
        anchors.horizontalCenter: parent.horizontalCenter
        width: root.surfaceWidth - NotchGeometry.bannerInset
        height: root.surfaceHeight
        sourceComponent: AlertBanner {
            alert: root.alert
            opacity: 0
            Component.onCompleted: opacity = 1
            Behavior on opacity { NumberAnimation { duration: 300; easing.type: Easing.OutCubic } }
        }
    }
}
