#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>

// The media players of the desktop, as the now-playing store needs them: each player's state as
// a user-info dictionary of the store's own keys, and the commands a player takes. The store
// never learns how players are reached. Main thread only; every answer arrives later, on the main
// thread, and never for a context object that is gone.
class MediaPlayers : public QObject {
    Q_OBJECT
public:
    enum class Command { previous,
                         playPause,
                         next };

    // The keys of a report. Beside the track's own, a player names its track and artwork.
    static inline const QString stateKey = QStringLiteral("Player State");
    static inline const QString nameKey = QStringLiteral("Name");
    static inline const QString artistKey = QStringLiteral("Artist");
    static inline const QString albumKey = QStringLiteral("Album");
    static inline const QString durationKey = QStringLiteral("Duration"); // milliseconds
    static inline const QString positionKey = QStringLiteral("Playback Position"); // seconds
    static inline const QString trackIdKey = QStringLiteral("Track ID");
    static inline const QString artUrlKey = QStringLiteral("Artwork URL");

    // What a player calls itself and how it is drawn.
    struct Identity {
        QString name; // shown name; empty while unknown
        QString icon; // its desktop file's Icon=: a theme name or a path; empty: none
    };

    using Names = std::function<void(const QStringList& busNames)>;
    using Answer = std::function<void(const std::optional<QVariantMap>& userInfo)>;

    using QObject::QObject;
    ~MediaPlayers() override = default;

    // Starts following the players' changes; nothing is asked of any player.
    virtual void start() = 0;
    // The players present now, the one standing for Spotify first, then the others by name.
    virtual void names(QObject* context, Names done) = 0;
    // One player's whole state; none when it doesn't answer in time.
    virtual void ask(const QString& busName, QObject* context, Answer done) = 0;

    virtual void send(const QString& busName, Command command) = 0;
    // Moves the track `trackId` to `us` microseconds.
    virtual void setPosition(const QString& busName, const QString& trackId, qint64 us) = 0;
    // Moves the playing track by `us` microseconds, for a player that names no track.
    virtual void seekBy(const QString& busName, qint64 us) = 0;
    // Brings the player's window forward, or starts it.
    virtual void open(const QString& busName) = 0;
    virtual Identity identity(const QString& busName) const = 0;

    // Whether a bus name stands for Spotify; every other player stands for the Music player.
    static bool isSpotify(const QString& busName);

signals:
    // A player's state changed, or it left ("Stopped").
    void reported(const QString& busName, const QVariantMap& userInfo);
    // A player's identity became known.
    void identified(const QString& busName);
};
