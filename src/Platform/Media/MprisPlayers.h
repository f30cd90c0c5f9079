#pragma once

#include "Platform/MediaPlayers.h"

#include <QDBusConnection>
#include <QHash>

class QDBusMessage;

// The media players that speak MPRIS on the session bus (bus names under
// "org.mpris.MediaPlayer2."; playerctld, which only mirrors another player, is left out).
// Every call is asynchronous with a 1-second time-out. A player's signals count only while its
// sender owns that player's bus name, so one connection can't speak for another player.
class MprisPlayers final : public MediaPlayers {
    Q_OBJECT
public:
    static constexpr int TimeoutMs = 1000;
    static inline const QString prefix = QStringLiteral("org.mpris.MediaPlayer2.");

    explicit MprisPlayers(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);
    ~MprisPlayers() override;

    void start() override;
    void names(QObject* context, Names done) override;
    void ask(const QString& busName, QObject* context, Answer done) override;
    void send(const QString& busName, Command command) override;
    void setPosition(const QString& busName, const QString& trackId, qint64 us) override;
    void seekBy(const QString& busName, qint64 us) override;
    void open(const QString& busName) override;
    Identity identity(const QString& busName) const override;

    // A bus name of a player this layer follows.
    static bool isPlayer(const QString& busName);
    // The bus names of players in the order the store asks them.
    static QStringList ordered(QStringList busNames);
    // The Player interface's properties (with Metadata as a map) as the store's report.
    static QVariantMap userInfo(const QVariantMap& properties);
    // A property value as D-Bus delivered it, with nested dictionaries turned into maps.
    static QVariant plain(const QVariant& value);

private:
    class Watch;
    struct Known {
        QVariantMap properties;
        bool read = false; // the whole state was read once
        bool identityAsked = false;
        bool canRaise = false;
        QString desktopEntry;
        Identity identity;
    };

    void follow(const QString& busName);
    void forget(const QString& busName);
    void ownerChanged(const QString& name, const QString& before, const QString& after);
    void changed(const QString& busName, const QDBusMessage& message);
    void readAll(const QString& busName, const std::function<void(bool)>& done);
    void readPosition(const QString& busName);
    void readIdentity(const QString& busName);
    void callPlayer(const QString& busName, const QString& method, const QVariantList& args);
    void activateWindow(const QString& busName);

    QDBusConnection m_bus;
    bool m_started = false;
    QHash<QString, Watch*> m_watches;
    QHash<QString, Known> m_known;
};
