import QtQuick
import Halvane

// The Now Playing tab: the current track as one card (artwork, play state, title, artist and
// album, the player's button, the seek bar, the transport row) over a backdrop tinted by the
// artwork; the empty state while nothing plays. Each appearance asks the players again.
Item {
    id: media
    readonly property color pink: "#ff375f"
    property color accent: MediaStore.hasAccent ? MediaStore.accentName : pink
    Behavior on accent { ColorAnimation { duration: 600; easing.type: Easing.InOutQuad } }
    readonly property bool playing: MediaStore.playing
    readonly property string secondLine: MediaStore.artist.length > 0 && MediaStore.album.length > 0
        ? MediaStore.artist + " \u2014 " + MediaStore.album : MediaStore.artist + MediaStore.album

    Component.onCompleted: if (visible) MediaStore.refreshFromPlayers()
    onVisibleChanged: if (visible) MediaStore.refreshFromPlayers()

    Shortcut {
        sequence: "Space"
        enabled: media.visible && MediaStore.hasTrack
        onActivated: MediaStore.send(MediaStore.PlayPause)
    }

    EmptyState {
        objectName: "mediaEmpty"
        anchors.fill: parent
        visible: !MediaStore.hasTrack
        symbol: "music.note"
        title: "Nothing playing"
        detail: "Play something in a media player or Spotify."
    }

    Item {
        id: card
        objectName: "mediaCard"
        anchors.fill: parent
        visible: MediaStore.hasTrack

        // The backdrop: the card colour, the blurred artwork or the accent, and a shade.
        Rectangle {
            anchors.fill: parent
            radius: 18
            color: Qt.rgba(1, 1, 1, 0.06)
        }
        Blur {
            anchors.fill: parent
            radius: 46
            opacity: MediaStore.hasArtwork ? 0.55 : 0
            Behavior on opacity { NumberAnimation { duration: 250 } }
            MediaImage {
                anchors.fill: parent
                radius: 18
                store: MediaStore
            }
        }
        Rectangle {
            objectName: "mediaAccentWash"
            anchors.fill: parent
            radius: 18
            visible: !MediaStore.hasArtwork
            color: Qt.rgba(media.accent.r, media.accent.g, media.accent.b, 0.18)
        }
        Rectangle {
            anchors.fill: parent
            radius: 18
            gradient: Gradient {
                GradientStop { position: 0; color: Qt.rgba(0, 0, 0, 0.10) }
                GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.55) }
            }
        }
        Rectangle {
            anchors.fill: parent
            radius: 18
            color: "transparent"
            border.width: 0.5
            border.color: Qt.rgba(1, 1, 1, 0.07)
        }

        Row {
            id: row
            anchors.fill: parent
            anchors.margins: 14
            spacing: 18

            // The artwork square.
            Item {
                id: artwork
                objectName: "mediaArtwork"
                width: height
                height: row.height
                scale: media.playing ? 1 : 0.92
                Behavior on scale { SpringAnimation { spring: 4; damping: 0.45; epsilon: 0.001 } }

                Rectangle {
                    anchors.fill: parent
                    anchors.topMargin: 6
                    anchors.bottomMargin: -6
                    radius: 14
                    color: Qt.rgba(media.accent.r, media.accent.g, media.accent.b, media.playing ? 0.45 : 0.15)
                    opacity: 0.6
                }
                Rectangle {
                    objectName: "mediaArtworkGradient"
                    anchors.fill: parent
                    radius: 14
                    visible: !MediaStore.hasArtwork
                    gradient: Gradient {
                        orientation: Gradient.Horizontal
                        GradientStop { position: 0; color: "#ff375f" }
                        GradientStop { position: 0.5; color: "#bf5af2" }
                        GradientStop { position: 1; color: "#5e5ce6" }
                    }
                    SymbolImage {
                        anchors.centerIn: parent
                        name: "music.note"
                        size: 40
                        tint: Qt.rgba(1, 1, 1, 0.85)
                    }
                }
                MediaImage {
                    anchors.fill: parent
                    radius: 14
                    visible: MediaStore.hasArtwork
                    store: MediaStore
                }
                Rectangle {
                    anchors.fill: parent
                    radius: 14
                    visible: MediaStore.hasArtwork
                    color: "transparent"
                    border.width: 0.5
                    border.color: Qt.rgba(1, 1, 1, 0.10)
                }
            }

            // The text column.
            Item {
                id: column
                width: row.width - artwork.width - row.spacing
                height: row.height

                Item {
                    id: header
                    width: parent.width
                    height: openButton.height

                    Row {
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 6
                        Equalizer {
                            objectName: "mediaEqualizer"
                            anchors.verticalCenter: parent.verticalCenter
                            visible: media.playing
                            color: media.accent
                            height: 11
                        }
                        Text {
                            objectName: "mediaState"
                            anchors.verticalCenter: parent.verticalCenter
                            text: media.playing ? "NOW PLAYING" : "PAUSED"
                            color: media.playing ? media.accent : Qt.rgba(1, 1, 1, 0.55)
                            font.pixelSize: 11
                            font.weight: Font.DemiBold
                            font.letterSpacing: 0.6
                        }
                    }

                    Pressable {
                        id: openButton
                        objectName: "mediaOpenPlayer"
                        anchors.right: parent.right
                        width: openLabel.width + 16
                        height: openLabel.height + 8
                        onClicked: MediaStore.openPlayer()
                        readonly property string help: "Open " + MediaStore.playerName
                        PanelToolTip { text: openButton.help }

                        Rectangle {
                            width: openButton.width
                            height: openButton.height
                            radius: height / 2
                            color: Qt.rgba(1, 1, 1, 0.08)
                            Row {
                                id: openLabel
                                anchors.centerIn: parent
                                spacing: 4
                                MediaImage {
                                    id: playerIcon
                                    anchors.verticalCenter: parent.verticalCenter
                                    visible: !playerIcon.empty
                                    width: 14
                                    height: 14
                                    store: MediaStore
                                    icon: true
                                }
                                Text {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: MediaStore.playerName
                                    color: Qt.rgba(1, 1, 1, 0.7)
                                    font.pixelSize: 11
                                    font.weight: Font.Medium
                                }
                                SymbolImage {
                                    anchors.verticalCenter: parent.verticalCenter
                                    name: "arrow.up.forward"
                                    size: 8
                                    tint: Qt.rgba(1, 1, 1, 0.7)
                                }
                            }
                        }
                    }
                }

                Column {
                    id: lines
                    anchors.bottom: scrubber.visible ? scrubber.top : transport.top
                    anchors.bottomMargin: scrubber.visible ? 8 : 8
                    width: parent.width
                    spacing: 2
                    Text {
                        objectName: "mediaTitle"
                        width: parent.width
                        text: MediaStore.title
                        color: "white"
                        font.pixelSize: 19
                        font.bold: true
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    Text {
                        objectName: "mediaSecondLine"
                        width: parent.width
                        text: media.secondLine
                        color: Qt.rgba(1, 1, 1, 0.6)
                        font.pixelSize: 13
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }

                Scrubber {
                    id: scrubber
                    objectName: "mediaScrubber"
                    anchors.bottom: transport.top
                    anchors.bottomMargin: 8
                    width: parent.width
                    height: implicitHeight
                    visible: MediaStore.duration > 0
                    duration: MediaStore.duration
                    tint: media.accent
                    onSeek: (seconds) => MediaStore.seek(seconds)
                }

                Row {
                    id: transport
                    anchors.bottom: parent.bottom
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 22

                    Pressable {
                        objectName: "mediaPrevious"
                        anchors.verticalCenter: parent.verticalCenter
                        width: 38
                        height: 38
                        onClicked: MediaStore.send(MediaStore.Previous)
                        Rectangle {
                            width: 38
                            height: 38
                            radius: 19
                            color: Qt.rgba(1, 1, 1, 0.08)
                            SymbolImage { anchors.centerIn: parent; name: "backward.fill"; size: 17; tint: Qt.rgba(1, 1, 1, 0.9) }
                        }
                    }
                    Pressable {
                        objectName: "mediaPlayPause"
                        anchors.verticalCenter: parent.verticalCenter
                        width: 46
                        height: 46
                        onClicked: MediaStore.send(MediaStore.PlayPause)
                        Rectangle {
                            anchors.centerIn: parent
                            width: 52
                            height: 52
                            radius: 26
                            color: Qt.rgba(media.accent.r, media.accent.g, media.accent.b, 0.25)
                        }
                        Rectangle {
                            width: 46
                            height: 46
                            radius: 23
                            color: "white"
                            SymbolImage {
                                anchors.centerIn: parent
                                name: media.playing ? "pause.fill" : "play.fill"
                                size: 20
                                tint: "black"
                            }
                        }
                    }
                    Pressable {
                        objectName: "mediaNext"
                        anchors.verticalCenter: parent.verticalCenter
                        width: 38
                        height: 38
                        onClicked: MediaStore.send(MediaStore.Next)
                        Rectangle {
                            width: 38
                            height: 38
                            radius: 19
                            color: Qt.rgba(1, 1, 1, 0.08)
                            SymbolImage { anchors.centerIn: parent; name: "forward.fill"; size: 17; tint: Qt.rgba(1, 1, 1, 0.9) }
                        }
                    }
                }
            }
        }
    }
}
