#pragma once

#include "Platform/MediaPlayers.h"
#include "Support/VisibleText.h"

#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

// What the desktop's media player is playing: one current track with its play state and
// position, its artwork and an accent colour drawn from it; the transport commands and seeking.
// Players are reached only through MediaPlayers (MPRIS on the session bus by default), every
// answer arrives asynchronously, and nothing is kept on disk. Main thread only.
class MediaStore final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hasTrack READ hasTrack NOTIFY trackChanged)
    // The player's texts as they are shown, their hidden characters marked (VisibleText); the
    // C++ getters give them as the player sent them.
    Q_PROPERTY(QString title READ shownTitle NOTIFY trackChanged)
    Q_PROPERTY(QString artist READ shownArtist NOTIFY trackChanged)
    Q_PROPERTY(QString album READ shownAlbum NOTIFY trackChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY trackChanged)
    // Seconds; 0 while unknown.
    Q_PROPERTY(double duration READ duration NOTIFY trackChanged)
    Q_PROPERTY(QString playerName READ shownPlayerName NOTIFY playerChanged)
    Q_PROPERTY(bool hasArtwork READ hasArtwork NOTIFY artworkChanged)
    Q_PROPERTY(bool hasAccent READ hasAccent NOTIFY artworkChanged)
    // "#rrggbb"; empty without an accent.
    Q_PROPERTY(QString accentName READ accentName NOTIFY artworkChanged)

public:
    // The two roles a player can stand in; the raw values are the store's keys.
    enum class Player { spotify,
                        music };
    Q_ENUM(Player)
    // The only commands a player is sent (capitalised: QML reads enum values by such names).
    enum class Command { Previous,
                         PlayPause,
                         Next };
    Q_ENUM(Command)

    struct Track {
        QString title;
        QString artist;
        QString album;
        bool playing = false;
        Player player = Player::music;
        QString busName; // which player, among those standing for the same role
        std::optional<double> duration; // seconds
        std::optional<double> position; // seconds, at positionAt
        QDateTime positionAt;
        QString trackId;
        QString artUrl;
        bool operator==(const Track&) const = default;

        // The position at `now`: moving on while playing, never past the duration.
        std::optional<double> estimate(const QDateTime& now) const;
    };

    using Clock = std::function<QDateTime()>;

    static constexpr qint64 ArtworkMaxBytes = 10 * 1024 * 1024;
    static constexpr int ArtworkTimeoutMs = 10'000;

    // The players default to MPRIS on the session bus, the clock to the wall clock. Nothing is
    // asked of any player until start() or a call.
    explicit MediaStore(std::unique_ptr<MediaPlayers> players = nullptr, Clock clock = {}, QObject* parent = nullptr);
    ~MediaStore() override;

    static QString raw(Player player);

    const std::optional<Track>& track() const { return m_track; }
    const std::optional<QImage>& artwork() const { return m_artwork; }
    const std::optional<QColor>& accent() const { return m_accent; }
    bool refreshing() const { return m_refresh.running; }

    // Follows the players' changes; asks nothing of them.
    Q_INVOKABLE void start();
    // Asks the players one at a time, Spotify first, and signals refreshed() when done. Returns
    // at once; a call while a refresh runs joins it. Never clears the track.
    Q_INVOKABLE void refreshFromPlayers();
    Q_INVOKABLE void send(MediaStore::Command command);
    Q_INVOKABLE void seek(double seconds);
    Q_INVOKABLE void openPlayer();
    // The position to show now, 0 while unknown.
    Q_INVOKABLE double elapsed() const;
    // Whole seconds as "mm:ss", minutes unbounded; "00:00" for a time that isn't finite.
    Q_INVOKABLE static QString timeText(double seconds);

    // One player's report (the keys of MediaPlayers), applied at the clock's now.
    void handle(const QVariantMap& userInfo, const QString& busName);

    // The image averaged to one pixel, made vivid and bright enough to tint with.
    static std::optional<QColor> accentColor(const QImage& image);

    bool hasTrack() const { return m_track.has_value(); }
    QString title() const { return m_track ? m_track->title : QString(); }
    QString artist() const { return m_track ? m_track->artist : QString(); }
    QString album() const { return m_track ? m_track->album : QString(); }
    QString shownTitle() const { return VisibleText::shown(title()); }
    QString shownArtist() const { return VisibleText::shown(artist()); }
    QString shownAlbum() const { return VisibleText::shown(album()); }
    QString shownPlayerName() const { return VisibleText::shown(playerName()); }
    bool playing() const { return m_track && m_track->playing; }
    double duration() const { return m_track ? m_track->duration.value_or(0) : 0; }
    QString playerName() const;
    QImage playerIcon() const;
    bool hasArtwork() const { return m_artwork.has_value(); }
    QImage artworkImage() const { return m_artwork.value_or(QImage()); }
    bool hasAccent() const { return m_accent.has_value(); }
    QColor accentColor() const { return m_accent.value_or(QColor()); }
    QString accentName() const { return m_accent ? m_accent->name() : QString(); }

signals:
    void trackChanged();
    void artworkChanged();
    void playerChanged();
    void refreshed();

private:
    struct Refresh {
        bool running = false;
        QStringList names;
        int next = 0;
        bool again = false; // the track's owner left meanwhile
    };

    QDateTime now() const;
    void setTrack(std::optional<Track> track);
    void setArtwork(std::optional<QImage> image);
    void askNext();
    void refreshAnswer(const QString& busName, const std::optional<QVariantMap>& userInfo, bool last);
    void finishRefresh();
    void loadArtworkIfNeeded();
    void readArtworkFile(const QString& path, const QString& key);
    void downloadArtwork(const QUrl& url, const QString& key);
    void artworkArrived(const QString& key, const QImage& image);

    std::unique_ptr<MediaPlayers> m_players;
    Clock m_clock;
    std::optional<Track> m_track;
    std::optional<QImage> m_artwork;
    std::optional<QColor> m_accent;
    std::optional<QString> m_artworkKey;
    Refresh m_refresh;
    QNetworkAccessManager* m_network = nullptr;
};
