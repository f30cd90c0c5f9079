/*
 * Keeps a cached copy of each followed player's D-Bus state and turns it into reports under the
 * store's keys. start() subscribes to ownership changes on the bus and lists the players present;
 * follow() gives each one a Watch whose signals reach changed(), which merges them into m_known
 * and reads back what a signal leaves out before reporting. m_watches tells who is followed,
 * m_known what was last read, and forget() clears both. Replies arrive later through watchers
 * owned by this object, so callbacks look the player up again by name instead of holding
 * references across a call.
 */
#include "Platform/Media/MprisPlayers.h"

#include "Platform/Apps/AppWindows.h"
#include "Platform/Apps/DesktopApps.h"
#include "Platform/Apps/DesktopEntries.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>

namespace {

const QString objectPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString rootInterface = QStringLiteral("org.mpris.MediaPlayer2");
const QString playerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString busService = QStringLiteral("org.freedesktop.DBus");
const QString busPath = QStringLiteral("/org/freedesktop/DBus");
// A proxy that mirrors whichever player was active last: following it would count one track twice.
const QString proxyName = QStringLiteral("org.mpris.MediaPlayer2.playerctld");
const QString spotifyName = QStringLiteral("org.mpris.MediaPlayer2.spotify");

// Players send numbers in differing integer widths or as doubles, so the stored type is checked.
// QVariant's own conversion would also accept a text such as "12".
bool isNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

// Flattens a value to one line of text: a list of two artists "A" and "B" becomes "A, B", an
// object path its path. Any other type gives an empty string, which callers treat as absent.
QString variantText(const QVariant& v)
{
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(QStringLiteral(", "));
    if (v.typeId() == qMetaTypeId<QDBusObjectPath>())
        return v.value<QDBusObjectPath>().path();
    return v.typeId() == QMetaType::QString ? v.toString() : QString();
}

// Recurses through plain(), so a dictionary nested in a value, such as Metadata, is decoded too.
QVariantMap plainMap(const QVariantMap& map)
{
    QVariantMap out;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        out.insert(it.key(), MprisPlayers::plain(it.value()));
    return out;
}

QDBusMessage propertiesCall(const QString& busName, const QString& method)
{
    return QDBusMessage::createMethodCall(busName, objectPath, propertiesInterface, method);
}

} // namespace

// Receives one subscription's messages: a player's, or the bus's own.
class MprisPlayers::Watch final : public QObject {
    Q_OBJECT
public:
    // QDBusConnection::connect takes a receiver object and a slot, not a lambda, so this object
    // carries the callback. Deleting it ends the subscription.
    explicit Watch(std::function<void(const QDBusMessage&)> onMessage, QObject* parent)
        : QObject(parent)
        , m_onMessage(std::move(onMessage))
    {
    }

public slots:
    void message(const QDBusMessage& message) { m_onMessage(message); }

private:
    std::function<void(const QDBusMessage&)> m_onMessage;
};

// Accepts the bare name or one with a further dotted part: a name ending in "spotify.instance7"
// matches, one ending in "spotifyx" does not.
bool MediaPlayers::isSpotify(const QString& busName)
{
    return busName == spotifyName || busName.startsWith(spotifyName + QLatin1Char('.'));
}

MprisPlayers::MprisPlayers(QDBusConnection bus, QObject* parent)
    : MediaPlayers(parent)
    , m_bus(std::move(bus))
{
}

MprisPlayers::~MprisPlayers() = default;

// The size check refuses the bare prefix with nothing after it. The proxy is refused by its exact
// name and with any dotted suffix.
bool MprisPlayers::isPlayer(const QString& busName)
{
    return busName.startsWith(prefix) && busName.size() > prefix.size() && busName != proxyName
        && !busName.startsWith(proxyName + QLatin1Char('.'));
}

// Drops names that aren't players, then puts Spotify's names first and sorts alphabetically within
// each group: b, spotify, a becomes spotify, a, b.
QStringList MprisPlayers::ordered(QStringList busNames)
{
    busNames.removeIf([](const QString& n) { return !isPlayer(n); });
    std::sort(busNames.begin(), busNames.end(), [](const QString& a, const QString& b) {
        const bool sa = isSpotify(a), sb = isSpotify(b);
        return sa != sb ? sa : a < b;
    });
    return busNames;
}

// Values QtDBus has already decoded pass through unchanged. Only a raw QDBusArgument is unpacked:
// a map to a QVariantMap, an array to a list of texts, and anything else to an invalid QVariant.
QVariant MprisPlayers::plain(const QVariant& value)
{
    if (value.typeId() != qMetaTypeId<QDBusArgument>())
        return value;
    const auto arg = value.value<QDBusArgument>();
    switch (arg.currentType()) {
    case QDBusArgument::MapType:
        return plainMap(qdbus_cast<QVariantMap>(arg));
    case QDBusArgument::ArrayType: {
        // Some players send a list of texts that QtDBus leaves undecoded.
        QStringList texts;
        arg.beginArray();
        while (!arg.atEnd()) {
            QVariant v;
            arg >> v;
            // An element that isn't text still adds an empty entry, so the list keeps the array's
            // length.
            texts << variantText(v);
        }
        arg.endArray();
        return texts;
    }
    default:
        return {};
    }
}

// Leaves out the state, length, position, track id and art when the player gave none, so a missing
// key means "unknown". Artist and album are always present, empty if not given.
QVariantMap MprisPlayers::userInfo(const QVariantMap& properties)
{
    QVariantMap u;
    const QString status = variantText(properties.value(QStringLiteral("PlaybackStatus")));
    if (!status.isEmpty())
        u.insert(stateKey, status);
    const QVariantMap meta = properties.value(QStringLiteral("Metadata")).toMap();
    // Tests for the key, not the text: an empty title is still reported as a title, while a
    // missing one leaves the name out.
    if (meta.contains(QStringLiteral("xesam:title")))
        u.insert(nameKey, variantText(meta.value(QStringLiteral("xesam:title"))));
    u.insert(artistKey, variantText(meta.value(QStringLiteral("xesam:artist"))));
    u.insert(albumKey, variantText(meta.value(QStringLiteral("xesam:album"))));
    const QVariant length = meta.value(QStringLiteral("mpris:length"));
    // MPRIS gives the length in microseconds and the report wants milliseconds: 215000000 becomes
    // 215000.
    if (isNumber(length))
        u.insert(durationKey, length.toDouble() / 1000.0);
    const QVariant position = properties.value(QStringLiteral("Position"));
    // The position is in microseconds too but is reported in seconds: 12500000 becomes 12.5.
    if (isNumber(position))
        u.insert(positionKey, position.toDouble() / 1'000'000.0);
    const QString trackId = variantText(meta.value(QStringLiteral("mpris:trackid")));
    if (!trackId.isEmpty())
        u.insert(trackIdKey, trackId);
    const QString art = variantText(meta.value(QStringLiteral("mpris:artUrl")));
    if (!art.isEmpty())
        u.insert(artUrlKey, art);
    return u;
}

// Works once; later calls return at once. m_started must be set by the time the ListNames reply
// arrives, because names() follows players only when it is.
void MprisPlayers::start()
{
    if (m_started)
        return;
    m_started = true;
    auto* bus = new Watch([this](const QDBusMessage& m) {
        const QVariantList a = m.arguments();
        if (a.size() == 3)
            ownerChanged(a[0].toString(), a[1].toString(), a[2].toString());
    },
                          this);
    // Subscribed before the names are listed, so a player that arrives in between isn't missed. If
    // both tell of it, follow() ignores the second.
    m_bus.connect(busService, busPath, busService, QStringLiteral("NameOwnerChanged"), bus,
                  SLOT(message(QDBusMessage)));
    names(this, [](const QStringList&) {}); // follows every player present
}

// An error or time-out gives an empty list, so `done` can't tell it from a bus without players.
void MprisPlayers::names(QObject* context, Names done)
{
    const auto call = m_bus.asyncCall(
        QDBusMessage::createMethodCall(busService, busPath, busService, QStringLiteral("ListNames")), TimeoutMs);
    auto* watcher = new QDBusPendingCallWatcher(call, this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, watcher, context = QPointer<QObject>(context), done = std::move(done)] {
                watcher->deleteLater();
                QDBusPendingReply<QStringList> reply = *watcher;
                const QStringList players = reply.isError() ? QStringList() : ordered(reply.value());
                // Before start() this only lists. Afterwards every listing also follows players
                // not yet followed, even if the asker is gone by then.
                if (m_started)
                    for (const QString& n : players)
                        follow(n);
                if (context)
                    done(players);
            });
}

void MprisPlayers::follow(const QString& busName)
{
    // A second subscription for the same name would handle each signal twice.
    if (m_watches.contains(busName))
        return;
    // The name is captured because a signal message carries its sender's unique connection name,
    // not the well-known name used as the key here.
    auto* watch = new Watch([this, busName](const QDBusMessage& m) { changed(busName, m); }, this);
    m_watches.insert(busName, watch);
    // Subscribing by the well-known name makes QtDBus accept only messages from its owner.
    m_bus.connect(busName, objectPath, propertiesInterface, QStringLiteral("PropertiesChanged"), watch,
                  SLOT(message(QDBusMessage)));
    m_bus.connect(busName, objectPath, playerInterface, QStringLiteral("Seeked"), watch,
                  SLOT(message(QDBusMessage)));
}

// Drops the cached state with the watch, so the next owner of the name starts unread and is asked
// for its identity again.
void MprisPlayers::forget(const QString& busName)
{
    if (Watch* watch = m_watches.take(busName))
        watch->deleteLater(); // its subscriptions end with it
    m_known.remove(busName);
}

// An empty `before` means the name has just appeared, an empty `after` that it is gone; with both
// set, it passed to another connection. A handover therefore runs both blocks and reports no
// "Stopped". Forgetting must come first, or it would remove the new owner's watch.
void MprisPlayers::ownerChanged(const QString& name, const QString& before, const QString& after)
{
    if (!isPlayer(name))
        return;
    if (!before.isEmpty()) {
        forget(name);
        // A player that quits without saying so counts as stopped.
        if (after.isEmpty())
            emit reported(name, QVariantMap{{stateKey, QStringLiteral("Stopped")}});
    }
    if (!after.isEmpty()) {
        follow(name);
        // A player arrives with its track already loaded, often before a change could be heard.
        readAll(name, [this, name](bool read) {
            if (read && m_known.contains(name))
                emit reported(name, userInfo(m_known.value(name).properties));
        });
    }
}

// Handles both signals of a player. Seeked carries the new position and can be reported at once;
// PropertiesChanged needs at least the position read again. Until the state has been read whole
// once, either leads to a full read, as a report from the changes alone would lack the rest.
void MprisPlayers::changed(const QString& busName, const QDBusMessage& message)
{
    // Must come before m_known is indexed: operator[] would create an entry for a player already
    // forgotten.
    if (!m_watches.contains(busName))
        return;
    const QVariantList args = message.arguments();
    Known& known = m_known[busName];
    bool whole = !known.read;
    if (message.member() == QLatin1String("Seeked")) {
        if (args.isEmpty() || !isNumber(args[0]))
            return;
        known.properties.insert(QStringLiteral("Position"), args[0]);
        if (!whole) {
            emit reported(busName, userInfo(known.properties));
            return;
        }
    } else {
        // The arguments are the interface, the changed values and the names of properties changed
        // without a value. Changes on other interfaces are ignored.
        if (args.size() < 3 || args[0].toString() != playerInterface)
            return;
        const QVariantMap changes = plainMap(qdbus_cast<QVariantMap>(args[1].value<QDBusArgument>()));
        for (auto it = changes.cbegin(); it != changes.cend(); ++it)
            known.properties.insert(it.key(), it.value());
        // The player says the metadata changed but not to what, so the cached track is out of date
        // and everything is read again.
        if (args[2].toStringList().contains(QStringLiteral("Metadata")))
            whole = true;
    }
    if (whole) {
        // Reports even if the read failed, with what the signals have told so far.
        readAll(busName, [this, busName](bool) {
            if (m_known.contains(busName))
                emit reported(busName, userInfo(m_known.value(busName).properties));
        });
    } else {
        readPosition(busName);
    }
}

// Calls `done` once the reply or error is in. A failure leaves the cached state as it was.
void MprisPlayers::readAll(const QString& busName, const std::function<void(bool)>& done)
{
    QDBusMessage msg = propertiesCall(busName, QStringLiteral("GetAll"));
    msg << playerInterface;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(msg, TimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, busName, done] {
        watcher->deleteLater();
        QDBusPendingReply<QVariantMap> reply = *watcher;
        if (reply.isError()) {
            done(false);
            return;
        }
        Known& known = m_known[busName];
        // Replaces the map instead of merging into it, so properties the player no longer gives
        // disappear.
        known.properties = plainMap(reply.value());
        known.read = true;
        readIdentity(busName);
        done(true);
    });
}

void MprisPlayers::readPosition(const QString& busName)
{
    // Players never signal the position as it moves: it is read with every change.
    QDBusMessage msg = propertiesCall(busName, QStringLiteral("Get"));
    msg << playerInterface << QStringLiteral("Position");
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(msg, TimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, busName] {
        watcher->deleteLater();
        // The player may have been forgotten while the call was under way; indexing m_known would
        // bring its entry back.
        if (!m_known.contains(busName))
            return;
        QVariantMap& properties = m_known[busName].properties;
        QDBusPendingReply<QDBusVariant> reply = *watcher;
        if (reply.isError())
            properties.remove(QStringLiteral("Position")); // an old position would be read as new
        else
            properties.insert(QStringLiteral("Position"), reply.value().variant());
        emit reported(busName, userInfo(properties));
    });
}

// Asks for the root interface's properties once per cached entry. The flag is set before the call,
// so reads that finish meanwhile don't ask again; a failed call isn't repeated until forget()
// drops the entry.
void MprisPlayers::readIdentity(const QString& busName)
{
    Known& known = m_known[busName];
    if (known.identityAsked)
        return;
    known.identityAsked = true;
    QDBusMessage msg = propertiesCall(busName, QStringLiteral("GetAll"));
    msg << rootInterface;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(msg, TimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, busName] {
        watcher->deleteLater();
        QDBusPendingReply<QVariantMap> reply = *watcher;
        if (reply.isError() || !m_known.contains(busName))
            return;
        Known& known = m_known[busName];
        const QVariantMap root = reply.value();
        known.identity.name = variantText(root.value(QStringLiteral("Identity")));
        known.desktopEntry = variantText(root.value(QStringLiteral("DesktopEntry")));
        known.canRaise = root.value(QStringLiteral("CanRaise")).toBool();
        // The icon comes from the desktop entry the player names. Without one the identity keeps
        // its name only, and is still announced.
        if (const auto entry = DesktopEntries::find(known.desktopEntry); entry && !known.desktopEntry.isEmpty())
            known.identity.icon = entry->icon;
        emit identified(busName);
    });
}

// Reads the player afresh instead of answering from the cache. `done` gets nullopt on failure and
// isn't called at all once `context` is destroyed.
void MprisPlayers::ask(const QString& busName, QObject* context, Answer done)
{
    readAll(busName, [this, busName, context = QPointer<QObject>(context), done = std::move(done)](bool ok) {
        if (!context)
            return;
        if (!ok || !m_known.contains(busName))
            done(std::nullopt);
        else
            done(userInfo(m_known.value(busName).properties));
    });
}

// Sends without waiting: the reply is ignored, errors included, and the watcher exists only to
// delete itself when it comes.
void MprisPlayers::callPlayer(const QString& busName, const QString& method, const QVariantList& args)
{
    QDBusMessage msg = QDBusMessage::createMethodCall(busName, objectPath, playerInterface, method);
    msg.setArguments(args);
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(msg, TimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, watcher, &QObject::deleteLater);
}

void MprisPlayers::send(const QString& busName, Command command)
{
    switch (command) {
    case Command::previous:
        return callPlayer(busName, QStringLiteral("Previous"), {});
    case Command::playPause:
        return callPlayer(busName, QStringLiteral("PlayPause"), {});
    case Command::next:
        return callPlayer(busName, QStringLiteral("Next"), {});
    }
}

void MprisPlayers::setPosition(const QString& busName, const QString& trackId, qint64 us)
{
    // D-Bus matches a method by its exact argument types: an object path and a signed 64-bit
    // integer here, so a plain string for the track would not fit.
    callPlayer(busName, QStringLiteral("SetPosition"),
               {QVariant::fromValue(QDBusObjectPath(trackId)), QVariant::fromValue(qlonglong(us))});
}

// The offset is relative and in microseconds: 10000000 goes ten seconds forward, a negative value
// back.
void MprisPlayers::seekBy(const QString& busName, qint64 us)
{
    callPlayer(busName, QStringLiteral("Seek"), {QVariant::fromValue(qlonglong(us))});
}

// An unknown player, or one whose identity hasn't arrived, gives a default Identity; value() adds
// no entry.
MediaPlayers::Identity MprisPlayers::identity(const QString& busName) const
{
    return m_known.value(busName).identity;
}

// canRaise stays false until the identity reply is in, so an early call takes the window route.
void MprisPlayers::open(const QString& busName)
{
    if (m_known.value(busName).canRaise) {
        auto msg = QDBusMessage::createMethodCall(busName, objectPath, rootInterface, QStringLiteral("Raise"));
        auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(msg, TimeoutMs), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, watcher, &QObject::deleteLater);
        return;
    }
    activateWindow(busName);
}

// Tries three ways in turn: a window of the process that owns the bus name, a window whose class
// fits the desktop entry, and last opening the entry itself.
void MprisPlayers::activateWindow(const QString& busName)
{
    auto msg = QDBusMessage::createMethodCall(busService, busPath, busService,
                                              QStringLiteral("GetConnectionUnixProcessID"));
    msg << busName;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(msg, TimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, busName] {
        watcher->deleteLater();
        QDBusPendingReply<uint> reply = *watcher;
        // Read when the reply arrives, not when the call is made. If the player has been forgotten
        // by then it is empty, and only the process id can find a window.
        const QString entryId = m_known.value(busName).desktopEntry;
        const AppWindows windows;
        std::optional<AppWindows::Window> window;
        if (!reply.isError())
            window = windows.firstWindowOf({qint32(reply.value())});
        if (!window && !entryId.isEmpty()) {
            const auto entry = DesktopEntries::find(entryId);
            const QString wmClass = entry ? entry->wmClass : QString();
            const QList<AppWindows::Window> all = windows.windows();
            // Goes from the end of the list and stops at the first window that fits.
            for (auto it = all.crbegin(); it != all.crend() && !window; ++it) {
                // Case is ignored, so the entry "player" fits the class "Player". Empty names are
                // skipped, since they would equal an empty wmClass and match the wrong window.
                for (const QString& c : {it->instance, it->className})
                    if (!c.isEmpty() && (c.compare(entryId, Qt::CaseInsensitive) == 0 || c.compare(wmClass, Qt::CaseInsensitive) == 0))
                        window = *it;
            }
        }
        if (window)
            windows.activate(window->id);
        else if (!entryId.isEmpty())
            DesktopApps::open(entryId + QStringLiteral(".desktop"), {});
    });
}

#include "MprisPlayers.moc"
