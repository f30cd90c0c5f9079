/*
 * Receives every D-Bus call to one object path in a single handler, which answers property reads
 * from the current fields and turns player commands into changes of those fields. Commands from
 * the bus and direct calls from a test go through the same methods, so both send the same signals.
 * The track index, status and position are the shared state, and each is updated before its signal
 * goes out. The object lives on the bus from construction until it quits, by request or on
 * destruction.
 */
#pragma once

// A media player that speaks MPRIS for the tests: on a connection of its own under any bus name,
// playing a scripted list of tracks, logging the calls it gets, and, in the silent mode, never
// answering at all.

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QStringList>
#include <QUuid>

class FakeMprisPlayer final : public QDBusVirtualObject {
public:
    // Lengths are in microseconds, as in MPRIS. A length of 0 and an empty art URL are left out of
    // the metadata altogether.
    struct Track {
        QString title, artist, album;
        qint64 lengthUs = 0;
        QString artUrl;
    };

    static inline const QString path = QStringLiteral("/org/mpris/MediaPlayer2");
    static inline const QString player = QStringLiteral("org.mpris.MediaPlayer2.Player");
    static inline const QString properties = QStringLiteral("org.freedesktop.DBus.Properties");

    // `name` is the part after "org.mpris.MediaPlayer2.".
    FakeMprisPlayer(const QString& name, QList<Track> tracks, const QString& status = QStringLiteral("Playing"))
        : m_connectionName(QStringLiteral("fake-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
        , m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_connectionName))
        , m_service(QStringLiteral("org.mpris.MediaPlayer2.") + name)
        , m_tracks(std::move(tracks))
        , m_status(status)
    {
        // The object is registered before the name is claimed, so a client that reacts to the new
        // name finds something to talk to. SingleNode limits it to this exact path, without the
        // paths below.
        m_bus.registerVirtualObject(path, this, QDBusConnection::SingleNode);
        m_bus.registerService(m_service);
    }
    // Does nothing more if the test has already called quit().
    ~FakeMprisPlayer() override { quit(); }

    QStringList log; // "Method arg…" for every call but property reads
    QStringList reads; // every property read, "Get Position" or "GetAll <interface>"
    // Looked at for every message, so a test can switch it while the player is on the bus. Calls
    // that arrive meanwhile appear in neither log nor reads.
    bool silent = false;
    QString identity = QStringLiteral("Fake Player");

    QString service() const { return m_service; }
    // Needs at least one track; skip() keeps the index within the list.
    const Track& track() const { return m_tracks.at(m_index); }
    // Counts from 1: the track at index 0 is "/track/1".
    QString trackId() const { return QStringLiteral("/track/%1").arg(m_index + 1); }
    // Stands still even while the status is "Playing": it changes when a test sets it, on a skip
    // and on SetPosition.
    qint64 positionUs = 5'000'000;

    // Leaves the bus, as a player that quits.
    void quit()
    {
        // Makes a second call harmless.
        if (!m_bus.isConnected())
            return;
        m_bus.unregisterObject(path);
        m_bus.unregisterService(m_service);
        QDBusConnection::disconnectFromBus(m_connectionName);
        // A bus connection closes only when its last handle is gone, and this member is one.
        // Asking for the name just removed gives a disconnected handle, which drops the old one
        // and makes isConnected() false from here on.
        m_bus = QDBusConnection(m_connectionName);
    }

    // Announces a change, only the given properties of the Player interface.
    void announce(const QVariantMap& changed, const QStringList& invalidated = {})
    {
        QDBusMessage signal = QDBusMessage::createSignal(path, properties, QStringLiteral("PropertiesChanged"));
        // The signal belongs to the Properties interface; the interface whose properties changed
        // is its first argument.
        signal << player << changed << invalidated;
        m_bus.send(signal);
    }
    void setStatus(const QString& status)
    {
        // Stored first, so a client that reads the status back on the signal gets the new one.
        m_status = status;
        announce({{QStringLiteral("PlaybackStatus"), status}});
    }
    // To the next track, or back one with -1.
    void skip(int by = 1)
    {
        // Adding the size before the modulo keeps the result from going negative: with 3 tracks,
        // -1 from index 0 gives (0 - 1 + 3) % 3 = 2, the last track.
        m_index = int((m_index + by + m_tracks.size()) % m_tracks.size());
        // Only the metadata is announced, so a client learns of the return to 0 by reading the
        // position.
        positionUs = 0;
        announce({{QStringLiteral("Metadata"), QVariant::fromValue(metadata())}});
    }

    // Written by hand and not derived from the handler, so a method or property added there has to
    // be added here too for clients that introspect. Some methods listed, such as Stop and Seek,
    // are logged and answered but change nothing.
    QString introspect(const QString&) const override
    {
        return QStringLiteral(
            "<interface name=\"org.mpris.MediaPlayer2\"><method name=\"Raise\"/><method name=\"Quit\"/>"
            "<property name=\"Identity\" type=\"s\" access=\"read\"/><property name=\"CanRaise\" type=\"b\" access=\"read\"/>"
            "<property name=\"DesktopEntry\" type=\"s\" access=\"read\"/></interface>"
            "<interface name=\"org.mpris.MediaPlayer2.Player\"><method name=\"Next\"/><method name=\"Previous\"/>"
            "<method name=\"Pause\"/><method name=\"PlayPause\"/><method name=\"Stop\"/><method name=\"Play\"/>"
            "<method name=\"Seek\"><arg direction=\"in\" type=\"x\"/></method>"
            "<method name=\"SetPosition\"><arg direction=\"in\" type=\"o\"/><arg direction=\"in\" type=\"x\"/></method>"
            "<method name=\"OpenUri\"><arg direction=\"in\" type=\"s\"/></method>"
            "<signal name=\"Seeked\"><arg type=\"x\"/></signal>"
            "<property name=\"PlaybackStatus\" type=\"s\" access=\"read\"/><property name=\"Metadata\" type=\"a{sv}\" access=\"read\"/>"
            "<property name=\"Position\" type=\"x\" access=\"read\"/><property name=\"CanControl\" type=\"b\" access=\"read\"/>"
            "<property name=\"CanPlay\" type=\"b\" access=\"read\"/><property name=\"CanPause\" type=\"b\" access=\"read\"/>"
            "<property name=\"CanGoNext\" type=\"b\" access=\"read\"/><property name=\"CanGoPrevious\" type=\"b\" access=\"read\"/>"
            "<property name=\"CanSeek\" type=\"b\" access=\"read\"/></interface>");
    }

    // Returning true means the message is dealt with; on false Qt D-Bus answers the caller with an
    // error.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (silent) {
            // Tells Qt that a reply will come later, so it sends none itself. None follows, and
            // the caller waits until its own timeout.
            message.setDelayedReply(true);
            return true;
        }
        const QString member = message.member();
        const QVariantList args = message.arguments();
        QDBusMessage reply = message.createReply();
        if (message.interface() == properties && member == QLatin1String("Get")) {
            // Get carries the interface and then the property name. value() gives an empty variant
            // for a missing argument where an index would assert.
            reads << QStringLiteral("Get ") + args.value(1).toString();
            // Get must return a D-Bus variant, so the value is wrapped once more; GetAll sends a
            // map, whose values are wrapped already.
            reply << QVariant::fromValue(QDBusVariant(property(args.value(0).toString(), args.value(1).toString())));
        } else if (message.interface() == properties && member == QLatin1String("GetAll")) {
            reads << QStringLiteral("GetAll ") + args.value(0).toString();
            reply << all(args.value(0).toString());
        } else if (message.interface() == player || member == QLatin1String("Raise")) {
            QString line = member;
            // Object paths don't convert to text by themselves, so they are unwrapped: a seek to
            // 30 s in the first track is logged as "SetPosition /track/1 30000000".
            for (const QVariant& a : args)
                line += QLatin1Char(' ') + (a.canConvert<QDBusObjectPath>() ? a.value<QDBusObjectPath>().path() : a.toString());
            log << line;
            // Runs before the reply is sent on the same connection, so the caller receives the
            // resulting signals ahead of the answer to its call.
            act(member, args);
        } else {
            return false;
        }
        connection.send(reply);
        return true;
    }

private:
    QVariantMap metadata() const
    {
        const Track& t = track();
        // The types matter on the bus: the track id goes out as an object path, and the artist as
        // a list of strings even when there is one.
        QVariantMap m{
            {QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(trackId()))},
            {QStringLiteral("xesam:title"), t.title},
            {QStringLiteral("xesam:artist"), QStringList{t.artist}},
            {QStringLiteral("xesam:album"), t.album},
        };
        if (t.lengthUs > 0)
            m.insert(QStringLiteral("mpris:length"), QVariant::fromValue(qlonglong(t.lengthUs)));
        if (!t.artUrl.isEmpty())
            m.insert(QStringLiteral("mpris:artUrl"), t.artUrl);
        return m;
    }

    // Picks from the same map GetAll returns, so the two can't disagree.
    QVariant property(const QString& interface, const QString& name) const { return all(interface).value(name); }

    QVariantMap all(const QString& interface) const
    {
        // Any other interface name gets the properties of the root interface below.
        if (interface == player)
            return {{QStringLiteral("PlaybackStatus"), m_status},
                    {QStringLiteral("Metadata"), QVariant::fromValue(metadata())},
                    {QStringLiteral("Position"), QVariant::fromValue(qlonglong(positionUs))},
                    {QStringLiteral("CanControl"), true},
                    {QStringLiteral("CanPlay"), true},
                    {QStringLiteral("CanPause"), true},
                    {QStringLiteral("CanGoNext"), true},
                    {QStringLiteral("CanGoPrevious"), true},
                    {QStringLiteral("CanSeek"), true}};
        return {{QStringLiteral("Identity"), identity}, {QStringLiteral("CanRaise"), false}, {QStringLiteral("DesktopEntry"), QString()}};
    }

    // Commands without a branch here change nothing, though they have been logged and still get a
    // reply.
    void act(const QString& member, const QVariantList& args)
    {
        if (member == QLatin1String("Next")) {
            skip();
        } else if (member == QLatin1String("Previous")) {
            skip(-1);
        } else if (member == QLatin1String("PlayPause")) {
            // Every status other than "Playing" turns into "Playing", so "Stopped" starts as
            // "Paused" does.
            setStatus(m_status == QLatin1String("Playing") ? QStringLiteral("Paused") : QStringLiteral("Playing"));
        } else if (member == QLatin1String("SetPosition") && args.size() == 2) {
            positionUs = args[1].toLongLong();
            // A jump in position is reported by a signal of its own, not through
            // PropertiesChanged.
            QDBusMessage seeked = QDBusMessage::createSignal(path, player, QStringLiteral("Seeked"));
            seeked << QVariant::fromValue(qlonglong(positionUs));
            m_bus.send(seeked);
        }
    }

    // Must stay declared before m_bus, which is opened under this name in the constructor: members
    // are initialised in the order of declaration.
    QString m_connectionName;
    QDBusConnection m_bus;
    QString m_service;
    QList<Track> m_tracks;
    int m_index = 0;
    QString m_status;
};
