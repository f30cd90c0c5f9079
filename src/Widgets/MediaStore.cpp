/*
 * Keeps one current track and decides which player's report may replace it. Reports that players
 * send on their own go to handle, while refreshFromPlayers asks them in turn through askNext and
 * refreshAnswer until finishRefresh. Both ways end in setTrack, as do send and seek, which show
 * the expected result at once. A position is stored with the time it was taken, and the current
 * one is worked out from that pair on demand. The refresh state allows one round at a time.
 */
#include "Widgets/MediaStore.h"

#include "Platform/Media/MprisPlayers.h"

#include <QIcon>

#include <algorithm>
#include <cmath>

namespace {

std::optional<double> number(const QVariantMap& u, const QString& key)
{
    const QVariant v = u.value(key);
    bool ok = false;
    const double d = v.toDouble(&ok);
    // Strings are refused although QVariant would convert "12" to a number; missing, infinite and
    // NaN values are refused too, so callers can do arithmetic on what they get.
    if (!v.isValid() || v.typeId() == QMetaType::QString || !ok || !std::isfinite(d))
        return std::nullopt;
    return d;
}

MediaPlayers::Command toPlayers(MediaStore::Command command)
{
    switch (command) {
    case MediaStore::Command::Previous:
        return MediaPlayers::Command::previous;
    case MediaStore::Command::PlayPause:
        return MediaPlayers::Command::playPause;
    case MediaStore::Command::Next:
        // Next leaves the switch and shares the final return, so every path returns a command.
        break;
    }
    return MediaPlayers::Command::next;
}

} // namespace

std::optional<double> MediaStore::Track::estimate(const QDateTime& now) const
{
    if (!position)
        return std::nullopt;
    // Taken at 10 s and read 5 s later while playing, this gives 15 s, or 12 s if the track lasts
    // only 12. When paused, the stored position stands.
    double at = *position;
    if (playing && positionAt.isValid())
        at += positionAt.msecsTo(now) / 1000.0;
    if (duration)
        at = std::min(at, *duration);
    return at;
}

MediaStore::MediaStore(std::unique_ptr<MediaPlayers> players, Clock clock, QObject* parent)
    : QObject(parent)
    , m_players(players ? std::move(players) : std::make_unique<MprisPlayers>())
    , m_clock(std::move(clock))
{
    // The signal names the player first and handle takes it second, hence the swap.
    connect(m_players.get(), &MediaPlayers::reported, this,
            [this](const QString& busName, const QVariantMap& userInfo) { handle(userInfo, busName); });
    // A player's name and icon can become known after its track is shown; only the current track's
    // player matters here.
    connect(m_players.get(), &MediaPlayers::identified, this, [this](const QString& busName) {
        if (m_track && m_track->busName == busName)
            emit playerChanged();
    });
}

MediaStore::~MediaStore() = default;

QString MediaStore::raw(Player player)
{
    return player == Player::spotify ? QStringLiteral("Spotify") : QStringLiteral("Music");
}

QDateTime MediaStore::now() const { return m_clock ? m_clock() : QDateTime::currentDateTimeUtc(); }

void MediaStore::start() { m_players->start(); }

void MediaStore::setTrack(std::optional<Track> track)
{
    // The comparison includes positionAt, so a report with the same song at a later time still
    // counts as a change.
    if (track == m_track)
        return;
    // Worked out before the move, while the old track can still be compared. No track counts as an
    // empty bus name, so gaining or losing one also emits playerChanged.
    const bool otherPlayer = (track ? track->busName : QString()) != (m_track ? m_track->busName : QString());
    m_track = std::move(track);
    emit trackChanged();
    if (otherPlayer)
        emit playerChanged();
}

void MediaStore::setArtwork(std::optional<QImage> image)
{
    if (!image && !m_artwork)
        return;
    m_artwork = std::move(image);
    // The accent is recomputed with every image, so the two change together under one signal.
    m_accent = m_artwork ? accentColor(*m_artwork) : std::nullopt;
    emit artworkChanged();
}

void MediaStore::handle(const QVariantMap& u, const QString& busName)
{
    const QString state = u.value(MediaPlayers::stateKey).toString();
    if (state == QLatin1String("Stopped")) {
        // Only the player that owns the track can end it.
        if (m_track && m_track->busName == busName) {
            setTrack(std::nullopt);
            setArtwork(std::nullopt);
            m_artworkKey.reset();
            // Another player may still hold a track (paused, say): it is shown at once rather
            // than when the tab next asks.
            if (m_refresh.running)
                m_refresh.again = true;
            else
                refreshFromPlayers();
        }
        return;
    }
    const bool samePlayer = m_track && m_track->busName == busName;
    Track t;
    // A report without a title key keeps the title if it comes from the track's own player. A
    // title that is present but empty isn't replaced, and the report is dropped below.
    t.title = u.contains(MediaPlayers::nameKey) ? u.value(MediaPlayers::nameKey).toString()
                                                : (samePlayer ? m_track->title : QString());
    if (t.title.isEmpty())
        return;
    // Durations arrive in milliseconds and are stored in seconds: 250000 becomes 250. "Total Time"
    // is read only when the first key gives no usable number.
    const auto ms = number(u, MediaPlayers::durationKey);
    const auto total = ms ? ms : number(u, QStringLiteral("Total Time"));
    if (total)
        t.duration = *total / 1000.0;
    t.artist = u.value(MediaPlayers::artistKey).toString();
    t.album = u.value(MediaPlayers::albumKey).toString();
    t.playing = state == QLatin1String("Playing");
    t.player = MediaPlayers::isSpotify(busName) ? Player::spotify : Player::music;
    t.busName = busName;
    t.position = number(u, MediaPlayers::positionKey);
    t.positionAt = now();
    t.trackId = u.value(MediaPlayers::trackIdKey).toString();
    t.artUrl = u.value(MediaPlayers::artUrlKey).toString();
    // A report that isn't playing never displaces what another player is playing.
    if (m_track && m_track->playing && !samePlayer && !t.playing)
        return;
    setTrack(std::move(t));
    loadArtworkIfNeeded();
}

void MediaStore::refreshFromPlayers()
{
    if (m_refresh.running)
        return; // the caller waits for the same refreshed()
    // Marked as running before the names are asked for, so that a second call in the meantime
    // joins this round.
    m_refresh = Refresh{true, {}, 0};
    m_players->names(this, [this](const QStringList& names) {
        m_refresh.names = names;
        askNext();
    });
}

void MediaStore::askNext()
{
    // Reached when there are no players, or when the last one asked was passed over.
    if (m_refresh.next >= m_refresh.names.size()) {
        loadArtworkIfNeeded();
        finishRefresh();
        return;
    }
    const QString busName = m_refresh.names.at(m_refresh.next++);
    // Compared after the index has moved on: with two names, the first request sees 1 of 2 and the
    // second sees 2 of 2, which is the last.
    const bool last = m_refresh.next == m_refresh.names.size();
    m_players->ask(busName, this, [this, busName, last](const std::optional<QVariantMap>& u) {
        refreshAnswer(busName, u, last);
    });
}

void MediaStore::refreshAnswer(const QString& busName, const std::optional<QVariantMap>& u, bool last)
{
    // A player that doesn't answer, has stopped or names no track is skipped.
    if (!u || u->value(MediaPlayers::stateKey).toString() == QLatin1String("Stopped")
        || u->value(MediaPlayers::nameKey).toString().isEmpty()) {
        askNext();
        return;
    }
    Track t;
    t.title = u->value(MediaPlayers::nameKey).toString();
    t.artist = u->value(MediaPlayers::artistKey).toString();
    t.album = u->value(MediaPlayers::albumKey).toString();
    t.playing = u->value(MediaPlayers::stateKey).toString() == QLatin1String("Playing");
    t.player = MediaPlayers::isSpotify(busName) ? Player::spotify : Player::music;
    t.busName = busName;
    if (const auto ms = number(*u, MediaPlayers::durationKey))
        t.duration = *ms / 1000.0;
    t.position = number(*u, MediaPlayers::positionKey);
    t.positionAt = now();
    t.trackId = u->value(MediaPlayers::trackIdKey).toString();
    t.artUrl = u->value(MediaPlayers::artUrlKey).toString();
    // Stricter than handle: a player that isn't playing can't displace another's track even if
    // that one is paused. Starting with no track and asking A paused, B paused, C playing, A is
    // shown, B is passed over and C takes over.
    if (m_track && !t.playing && m_track->busName != busName) {
        askNext();
        return;
    }
    // Read before t is moved into setTrack.
    const bool playing = t.playing;
    setTrack(std::move(t));
    // A playing track ends the refresh: the players after it aren't asked.
    if (playing || last) {
        loadArtworkIfNeeded();
        finishRefresh();
        return;
    }
    askNext();
}

void MediaStore::finishRefresh()
{
    // Saved before the reset wipes it. The reset comes before the signal, so a listener sees
    // refreshing() as false and can start a new round.
    const bool again = m_refresh.again;
    m_refresh = Refresh{};
    emit refreshed();
    // The owner left while the players were being asked: those already passed over are asked
    // once more.
    if (again && !m_track)
        refreshFromPlayers();
}

void MediaStore::send(Command command)
{
    const auto deliver = [this, command](const QString& busName) {
        m_players->send(busName, toPlayers(command));
        // Only a play or pause sent to the current track's own player changes what is shown; after
        // Previous or Next, the new track comes with the player's report.
        if (command != Command::PlayPause || !m_track || m_track->busName != busName)
            return;
        // Shown at once, without waiting for the player's report.
        Track t = *m_track;
        const QDateTime at = now();
        // Must come before the flag flips, as estimate only moves on while playing: pausing 5 s
        // after a position of 10 s has to store 15, not 10.
        t.position = t.estimate(at);
        t.positionAt = at;
        t.playing = !t.playing;
        setTrack(std::move(t));
    };
    if (m_track) {
        deliver(m_track->busName);
        return;
    }
    // Without a track: Spotify when it is there, else the first other player.
    m_players->names(this, [deliver](const QStringList& names) {
        if (!names.isEmpty())
            deliver(names.first());
    });
}

void MediaStore::seek(double seconds)
{
    if (!m_track || !std::isfinite(seconds))
        return;
    Track t = *m_track;
    const QDateTime at = now();
    const qint64 us = std::llround(seconds * 1'000'000.0);
    // With a track id the player gets an absolute position, otherwise an offset from the estimated
    // one: from 45 s to 30 s is -15,000,000 microseconds. An unknown position counts as 0.
    if (!t.trackId.isEmpty())
        m_players->setPosition(t.busName, t.trackId, us);
    else
        m_players->seekBy(t.busName, us - std::llround(t.estimate(at).value_or(0) * 1'000'000.0));
    t.position = seconds;
    t.positionAt = at;
    setTrack(std::move(t));
}

void MediaStore::openPlayer()
{
    if (m_track)
        m_players->open(m_track->busName);
}

double MediaStore::elapsed() const
{
    // Computed at each call; no signal marks the passing of time, so a moving display has to call
    // again.
    return m_track ? m_track->estimate(now()).value_or(0) : 0;
}

QString MediaStore::timeText(double seconds)
{
    // The upper bound keeps the cast to a whole number in range. Fractions are cut: 125.9 gives
    // "02:05", and 6000 gives "100:00".
    if (!std::isfinite(seconds) || seconds < 0 || seconds > 1e9)
        return QStringLiteral("00:00");
    const auto whole = static_cast<qint64>(seconds);
    return QStringLiteral("%1:%2").arg(whole / 60, 2, 10, QLatin1Char('0')).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

QString MediaStore::playerName() const
{
    if (!m_track)
        return {};
    const QString name = m_players->identity(m_track->busName).name;
    // Falls back to the role's name while the player's identity has none.
    return name.isEmpty() ? raw(m_track->player) : name;
}

QImage MediaStore::playerIcon() const
{
    if (!m_track)
        return {};
    const QString icon = m_players->identity(m_track->busName).icon;
    if (icon.isEmpty())
        return {};
    // An icon given as an absolute path is loaded from that file, any other text is looked up in
    // the icon theme.
    const QIcon found = icon.startsWith(QLatin1Char('/')) ? QIcon(icon) : QIcon::fromTheme(icon);
    return found.isNull() ? QImage() : found.pixmap(28, 28).toImage();
}

std::optional<QColor> MediaStore::accentColor(const QImage& image)
{
    if (image.isNull())
        return std::nullopt;
    // Averaging over every pixel, as a smooth scale to one pixel does.
    const QImage pixel = image.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                             .scaled(1, 1, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (pixel.isNull())
        return std::nullopt;
    const QRgb p = pixel.pixel(0, 0);
    const QColor average = QColor::fromRgb(qRed(p), qGreen(p), qBlue(p));
    // Qt reports a hue of -1 for greys, which fromHsvF wouldn't accept, so it becomes 0.
    const float hue = std::max(0.0f, average.hsvHueF());
    // Boosted, then kept between 0.35 and 1: 0.5 becomes 0.7, 0.1 rises to 0.35 and 0.9 stops at
    // 1. The value below is raised to at least 0.75, so a dark cover still gives a bright tint.
    const float saturation = std::clamp(average.hsvSaturationF() * 1.4f, 0.35f, 1.0f);
    const float value = std::max(average.valueF(), 0.75f);
    return QColor::fromHsvF(hue, saturation, value);
}
