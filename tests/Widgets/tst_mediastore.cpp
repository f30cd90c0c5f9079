/*
 * Checks how a media store picks, follows and controls one player's track. The first tests need no
 * player: they pass reports straight to handle() and move a clock by hand, so positions can be
 * compared exactly. The next ones put fake MPRIS players on the session bus and use playerctl as
 * an independent client, and the last drives a real mpv. Where the store has to follow later
 * changes on the bus the tests call start() first; refreshFromPlayers() also works without it and
 * reports its end through refreshed. Since the fakes answer on the test's own thread, waits have
 * to keep the event loop running.
 */
#include "Settle.h"
#include "TestHome.h"
#include "Widgets/FakeMprisPlayer.h"
#include "Widgets/PrivateBus.h"

#include "Platform/Media/MprisPlayers.h"
#include "Widgets/MediaStore.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

using Track = FakeMprisPlayer::Track;
using Steps = QList<std::pair<QString, QVariantMap>>; // bus name, report

namespace {

const QString spotify = QStringLiteral("org.mpris.MediaPlayer2.spotify");
const QString vlc = QStringLiteral("org.mpris.MediaPlayer2.vlc");

// Builds a report as handle() takes it. An empty name or a negative duration leaves its key out
// altogether, because a missing key and an empty value are different cases for the store. The
// duration goes in as milliseconds and comes out of the store as seconds: 200000 is read back as
// 200.0.
QVariantMap report(const QString& state, const QString& name = {}, double durationMs = -1)
{
    QVariantMap u{{QStringLiteral("Player State"), state}};
    if (!name.isEmpty())
        u.insert(QStringLiteral("Name"), name);
    if (durationMs >= 0)
        u.insert(QStringLiteral("Duration"), durationMs);
    return u;
}

QString playerctl(const QStringList& args)
{
    // The fakes answer on this thread: wait with the event loop running.
    QProcess p;
    QEventLoop loop;
    // Connected before start(), so that even a process that ends quickly is noticed.
    QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
    // Bounds the wait: a process that never finishes, or never starts and so never emits finished,
    // ends the loop after five seconds. The caller then gets whatever was printed so far, possibly
    // an empty string, and its own comparison fails.
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    p.start(QStringLiteral("playerctl"), args);
    loop.exec();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Sixteen bits a channel where `depth` says so, which a PNG keeps.
QImage solid(QColor color, int depth = 8)
{
    QImage image(16, 16, depth == 16 ? QImage::Format_RGBX64 : QImage::Format_RGB32);
    image.fill(color);
    return image;
}

QByteArray png(QColor color, int depth = 8)
{
    QByteArray bytes;
    // The buffer writes straight into bytes, so the encoded picture is complete there once save()
    // returns.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    solid(color, depth).save(&buffer, "PNG");
    return bytes;
}

// Serves one body to every request on the loopback interface, after an optional delay.
class ImageServer : public QTcpServer {
public:
    QByteArray body;
    int delayMs = 0;
    // Goes up only when a response has been written, after the delay, so a test can wait for the
    // moment a late picture was really sent.
    int served = 0;
    ImageServer()
    {
        // With no port given the system picks a free one, which url() then reads back; the address
        // is therefore valid only after this call.
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    if (!s->readAll().contains("\r\n\r\n"))
                        return;
                    // The socket is the timer's context: if it is destroyed during the delay, the
                    // callback is dropped with it and doesn't write to a dead object.
                    QTimer::singleShot(delayMs, s, [this, s] {
                        s->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\nContent-Length: "
                                 + QByteArray::number(body.size()) + "\r\n\r\n" + body);
                        // Closes only after the pending bytes are written, so the body isn't cut
                        // off.
                        s->disconnectFromHost();
                        ++served;
                    });
                });
            }
        });
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/art.png").arg(serverPort()); }
};

} // namespace

// The test functions share m_now, which is not reset between rows or tests. Expectations therefore
// compare with its present value or with time that has passed since a report, not with a fixed
// date.
class TestMediaStore : public QObject {
    Q_OBJECT

    QDateTime m_now = QDateTime::fromSecsSinceEpoch(1800000000, Qt::UTC);
    // The store gets a function and not a time, so each call reads m_now afresh: adding five
    // seconds to it ages the track by five seconds with no waiting.
    MediaStore::Clock clock()
    {
        return [this] { return m_now; };
    }

private slots:
    // Runs before the other tests; if it fails, Qt Test doesn't run them.
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("playerctl")).isEmpty())
            HALVANE_CANT_RUN("playerctl isn't installed (scripts/deps)");
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "no private session bus");
    }

    // Each row feeds a sequence of reports to one store and gives the track that must remain.
    // Together they set the rule of ownership: the bus name that supplied the track may change or
    // stop it, while another name takes over only by reporting a named track that is playing.
    void reports_data()
    {
        QTest::addColumn<Steps>("steps");
        QTest::addColumn<QString>("title"); // empty: no track
        QTest::addColumn<QString>("busName");
        QTest::addColumn<double>("duration"); // -1: none

        const QVariantMap spotifyPlaying = report("Playing", "Song", 200000);
        QTest::newRow("a paused player doesn't displace another's playing track")
            << Steps{{spotify, spotifyPlaying}, {vlc, report("Paused", "Other")}} << "Song" << spotify << 200.0;
        QTest::newRow("a playing player does")
            << Steps{{spotify, spotifyPlaying}, {vlc, report("Playing", "Other")}} << "Other" << vlc << -1.0;
        QTest::newRow("another player's stop changes nothing")
            << Steps{{spotify, spotifyPlaying}, {vlc, report("Stopped")}} << "Song" << spotify << 200.0;
        QTest::newRow("the owner's stop clears the track")
            << Steps{{spotify, spotifyPlaying}, {spotify, report("Stopped")}} << ""
            << "" << -1.0;
        // The second bus name extends the first, as MPRIS allows for several instances of one
        // player. Comparing by prefix would let the stop of the second clear the first one's
        // track, so the whole name has to match.
        QTest::newRow("two players standing for music: one's stop leaves the other's track")
            << Steps{{vlc, report("Playing", "Other")}, {vlc + ".b", report("Stopped")}} << "Other" << vlc << -1.0;
        // Title and duration are treated differently here: the title survives a report without a
        // name, but the earlier 200 seconds do not survive a report without a duration, hence -1.
        QTest::newRow("no name keeps the title")
            << Steps{{spotify, spotifyPlaying}, {spotify, report("Paused")}} << "Song" << spotify << -1.0;
        QTest::newRow("no name and no track is ignored") << Steps{{spotify, report("Playing")}} << ""
                                                         << "" << -1.0;
        QTest::newRow("no name from another player doesn't borrow the title")
            << Steps{{spotify, spotifyPlaying}, {vlc, report("Playing")}} << "Song" << spotify << 200.0;
        // Total Time stands in when a report has no Duration, and is converted the same way:
        // 180000 becomes 180.0 seconds.
        QVariantMap total = report("Playing", "Song");
        total.insert("Total Time", 180000);
        QTest::newRow("total time in milliseconds") << Steps{{vlc, total}} << "Song" << vlc << 180.0;
        // The text would parse as a number, yet the row expects no duration: the type of the value
        // decides, not whether it could be converted.
        QVariantMap text = report("Playing", "Song");
        text.insert("Duration", "180000");
        QTest::newRow("a duration that isn't a number") << Steps{{vlc, text}} << "Song" << vlc << -1.0;
    }

    void reports()
    {
        QFETCH(Steps, steps);
        QFETCH(QString, title);
        MediaStore store(nullptr, clock());
        for (const auto& [bus, u] : steps)
            store.handle(u, bus);
        QCOMPARE(store.track().has_value(), !title.isEmpty());
        // Rows that expect no track end here, so their bus name and duration columns are never
        // compared.
        if (!store.track())
            return;
        QCOMPARE(store.track()->title, title);
        QTEST(store.track()->busName, "busName");
        QTEST(store.track()->duration.value_or(-1), "duration");
        // Time stands still within a row, so this holds even when the last report was ignored and
        // the track still carries the stamp of an earlier one.
        QCOMPARE(store.track()->positionAt, m_now);
    }

    // Both rows start at position 10 and let 5 seconds pass, which gives 15. With a duration of
    // 12000 ms the result is held at 12.
    void playPauseShowsAtOnce_data()
    {
        QTest::addColumn<double>("durationMs");
        QTest::addColumn<double>("expected");
        QTest::newRow("moves on while playing") << -1.0 << 15.0;
        QTest::newRow("never past the duration") << 12000.0 << 12.0;
    }

    // No fake player is created here, so the paused state and the position can only come from the
    // store itself, ahead of any answer. Pausing has to settle the position reached so far and
    // stamp it with the present time, or the seconds already played would be lost.
    void playPauseShowsAtOnce()
    {
        QFETCH(double, durationMs);
        MediaStore store(nullptr, clock());
        QVariantMap u = report("Playing", "Song", durationMs);
        u.insert("Playback Position", 10.0);
        store.handle(u, spotify);
        m_now = m_now.addSecs(5);
        store.send(MediaStore::Command::PlayPause);
        QVERIFY(!store.track()->playing);
        QTEST(*store.track()->position, "expected");
        QCOMPARE(store.track()->positionAt, m_now);
        // Five more seconds pass after the pause; counting them would give 20 in the first row
        // instead of 15.
        m_now = m_now.addSecs(5);
        QTEST(store.elapsed(), "expected"); // paused: it stands still
    }

    void seekMovesAtOnce()
    {
        MediaStore store(nullptr, clock());
        store.handle(report("Playing", "Song", 30000), spotify);
        m_now = m_now.addSecs(3);
        store.seek(42.5); // past the duration: not checked
        QCOMPARE(*store.track()->position, 42.5);
        // The stamp has to move with the position. Left at the time of the report, it would add
        // the 3 seconds before the seek to the new position.
        QCOMPARE(store.track()->positionAt, m_now);
    }

    // The expected colours show the lower bounds put on saturation and brightness. Grey 128 has
    // saturation 0 and value 0.5 and is raised to 0.35 and 0.75; pure red is above both and stays
    // as it is.
    void accentColor_data()
    {
        QTest::addColumn<QImage>("image");
        QTest::addColumn<QColor>("accent");
        QTest::newRow("grey is lifted to a soft, bright tint") << solid(QColor(128, 128, 128)) << QColor::fromHsvF(0, 0.35f, 0.75f);
        QTest::newRow("pure red stays") << solid(Qt::red) << QColor(Qt::red);
        // Upper half red, lower half blue: the average is about (127, 0, 127), hue 300 at full
        // saturation, with its value of 0.5 raised to 0.75. Sampling one spot would give plain red
        // or blue instead.
        QImage halves(16, 16, QImage::Format_RGB32);
        halves.fill(Qt::red);
        for (int y = 8; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                halves.setPixelColor(x, y, Qt::blue);
        QTest::newRow("the whole image is averaged") << halves << QColor::fromHsvF(300 / 360.0f, 1, 0.75f);
    }

    void accentColor()
    {
        QFETCH(QImage, image);
        QFETCH(QColor, accent);
        const auto got = MediaStore::accentColor(image);
        QVERIFY(got);
        QVERIFY2(std::abs(got->hsvSaturationF() - accent.hsvSaturationF()) < 0.02, qPrintable(got->name()));
        QVERIFY2(std::abs(got->valueF() - accent.valueF()) < 0.02, qPrintable(got->name()));
        // The hue is compared only where the expected saturation is at least 0.4. The grey row
        // expects 0.35, and since grey has no hue of its own, whichever one it gets is accepted.
        QVERIFY2(std::abs(got->hsvHueF() - accent.hsvHueF()) < 0.02 || accent.hsvSaturationF() < 0.4, qPrintable(got->name()));
    }

    // Players differ in the D-Bus types they send, so the length comes as a signed, an unsigned
    // and a floating-point number, and the artist as a list or as plain text. An empty list has to
    // give an empty artist.
    void reportConversion_data()
    {
        QTest::addColumn<QVariant>("length");
        QTest::addColumn<QVariant>("artist");
        QTest::addColumn<double>("durationMs");
        QTest::addColumn<QString>("artistText");
        QTest::newRow("signed length, list of artists")
            << QVariant::fromValue(qlonglong(180'000'000)) << QVariant(QStringList{"A", "B"}) << 180000.0 << "A, B";
        QTest::newRow("unsigned length, one artist as text")
            << QVariant::fromValue(qulonglong(1'000'000)) << QVariant("Solo") << 1000.0 << "Solo";
        QTest::newRow("length as a double") << QVariant(2'500'000.0) << QVariant(QStringList()) << 2500.0 << "";
    }

    // The units differ by key. MPRIS gives microseconds for both; Duration becomes milliseconds,
    // 180'000'000 to 180000, while Playback Position becomes seconds, 42'500'000 to 42.5.
    void reportConversion()
    {
        QFETCH(QVariant, length);
        QFETCH(QVariant, artist);
        const QVariantMap properties{
            {"PlaybackStatus", "Paused"},
            {"Position", QVariant::fromValue(qlonglong(42'500'000))},
            {"Metadata", QVariantMap{{"xesam:title", "T"}, {"mpris:length", length}, {"xesam:artist", artist}}},
        };
        const QVariantMap u = MprisPlayers::userInfo(properties);
        QCOMPARE(u.value("Player State").toString(), "Paused");
        QCOMPARE(u.value("Name").toString(), "T");
        QTEST(u.value("Duration").toDouble(), "durationMs");
        QTEST(u.value("Artist").toString(), "artistText");
        QCOMPARE(u.value("Playback Position").toDouble(), 42.5);
    }

    // Names outside the MPRIS prefix are dropped, and so is playerctld, which only stands in for
    // other players and would show one of them twice. Spotify goes first and the others follow in
    // alphabetical order, whatever order the bus listed them in.
    void busOrder()
    {
        const QStringList names{"org.mpris.MediaPlayer2.vlc", "org.freedesktop.Notifications",
                                "org.mpris.MediaPlayer2.playerctld", "org.mpris.MediaPlayer2.audacious", spotify};
        QCOMPARE(MprisPlayers::ordered(names),
                 QStringList({spotify, "org.mpris.MediaPlayer2.audacious", "org.mpris.MediaPlayer2.vlc"}));
    }

    // --- against players on the bus, with playerctl as a second client ---

    void playerctlSeesStoreFollow()
    {
        FakeMprisPlayer fake("fake", {{"First", "Artist", "Album", 200'000'000, {}}, {"Second", "Artist", "Album", 100'000'000, {}}});
        // Shows that the fake can be reached by another client before the store is tested against
        // it.
        QVERIFY(playerctl({"-p", "fake", "metadata"}).contains("First"));
        MediaStore store;
        store.start();
        // The spy has to exist before the refresh is asked for, or a signal sent early would be
        // missed.
        QSignalSpy refreshed(&store, &MediaStore::refreshed);
        store.refreshFromPlayers();
        QVERIFY(refreshed.wait(3000));
        QCOMPARE(store.title(), "First");
        QCOMPARE(store.artist(), "Artist");
        QCOMPARE(store.duration(), 200.0);
        // Polled, unlike the fields above: the test doesn't count on the player's name being there
        // by the time refreshed is emitted.
        QTRY_COMPARE(store.playerName(), "Fake Player");

        playerctl({"-p", "fake", "next"});
        QTRY_COMPARE(store.title(), "Second");
        QCOMPARE(store.duration(), 100.0);
        playerctl({"-p", "fake", "position", "30"});
        QTRY_VERIFY(store.track()->position && std::abs(*store.track()->position - 30) < 0.01);
    }

    void storeControlsPlayer()
    {
        FakeMprisPlayer fake("spotify", {{"Song", "Artist", "Album", 200'000'000, {}}});
        MediaStore store;
        store.start();
        QSignalSpy refreshed(&store, &MediaStore::refreshed);
        store.refreshFromPlayers();
        QVERIFY(refreshed.wait(3000));
        QVERIFY(store.playing());
        store.send(MediaStore::Command::PlayPause);
        QVERIFY(!store.playing()); // at once
        // Asked through playerctl, so that the command is known to have reached the player and not
        // just the store's own state, which changed at once.
        QTRY_COMPARE(playerctl({"-p", "spotify", "status"}), "Paused");
        store.seek(42.5);
        // The seek goes out as microseconds, 42.5 to 42500000, along with the track's id, which
        // SetPosition requires so that a player can ignore a seek meant for an earlier track.
        QTRY_VERIFY(fake.log.contains("SetPosition /track/1 42500000"));
        store.send(MediaStore::Command::Next);
        QTRY_VERIFY(fake.log.contains("Next"));
    }

    void refreshOrder_data()
    {
        QTest::addColumn<QString>("spotifyStatus");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("otherAsked");
        QTest::newRow("a playing Spotify ends the refresh") << "Playing"
                                                            << "Spotify song" << false;
        QTest::newRow("a paused Spotify gives way to a playing other") << "Paused"
                                                                       << "Other song" << true;
    }

    void refreshOrder()
    {
        QFETCH(QString, spotifyStatus);
        FakeMprisPlayer spotifyFake("spotify", {{"Spotify song", "", "", 0, {}}}, spotifyStatus);
        // Named to sort ahead of Spotify, so an alphabetical order alone would ask this player
        // first and the first row would fail.
        FakeMprisPlayer other("aaa", {{"Other song", "", "", 0, {}}});
        MediaStore store;
        QSignalSpy refreshed(&store, &MediaStore::refreshed);
        store.refreshFromPlayers();
        store.refreshFromPlayers(); // joins the first
        QVERIFY(refreshed.wait(3000));
        Settle::nothingFollows(100); // what must not come: a second refresh
        // Two requests, one signal: a call made while a refresh is running doesn't start another.
        QCOMPARE(refreshed.count(), 1);
        QTEST(store.title(), "title");
        QTEST(!other.reads.isEmpty(), "otherAsked");
    }

    void changesFollowTheOwner()
    {
        FakeMprisPlayer a("aplayer", {{"A song", "A artist", "A album", 0, {}}});
        // Paused, so the refresh settles on the other player and this one serves as the bystander
        // that quits later.
        FakeMprisPlayer b("bplayer", {{"B song", "", "", 0, {}}}, "Paused");
        MediaStore store(nullptr, clock());
        store.start();
        QSignalSpy refreshed(&store, &MediaStore::refreshed);
        store.refreshFromPlayers();
        QVERIFY(refreshed.wait(3000));
        QCOMPARE(store.title(), "A song");

        // A status-only change keeps the rest of the track.
        a.setStatus("Paused");
        QTRY_VERIFY(!store.playing());
        QCOMPARE(store.title(), "A song");
        QCOMPARE(store.artist(), "A artist");
        QCOMPARE(store.album(), "A album");
        QVERIFY(a.reads.contains("Get Position")); // never signalled: read with the change

        // A connection that doesn't own the name can't speak for the player.
        QDBusConnection intruder = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "intruder");
        QDBusMessage forged = QDBusMessage::createSignal(FakeMprisPlayer::path, FakeMprisPlayer::properties, "PropertiesChanged");
        forged << FakeMprisPlayer::player
               << QVariantMap{{"Metadata", QVariant::fromValue(QVariantMap{{"xesam:title", "Forged"}})},
                              {"PlaybackStatus", "Playing"}}
               << QStringList();
        intruder.send(forged);
        // The bus hands this process the intruder's messages in the order sent: once a ping from
        // it is answered, the forged signal has reached this process, and a drained event loop
        // has handled it.
        QVERIFY(intruder
                    .call(QDBusMessage::createMethodCall(QDBusConnection::sessionBus().baseService(), "/",
                                                         "org.freedesktop.DBus.Peer", "Ping"))
                    .type()
                == QDBusMessage::ReplyMessage);
        QVERIFY(Settle::drained()); // what must not come: the forged track taken
        QCOMPARE(store.title(), "A song");
        QDBusConnection::disconnectFromBus("intruder");

        // Another player quitting leaves the track; its owner quitting ends it.
        b.quit();
        // The bus tells of a name's new owner before it answers any later question about it.
        QTRY_VERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(b.service()));
        QVERIFY(Settle::drained()); // what must not come: the track ended with the other player
        QCOMPARE(store.title(), "A song");
        // Both players are gone now, so there is nothing to take over and the store must end up
        // without a track.
        a.quit();
        QTRY_VERIFY(!store.hasTrack());
    }

    // The track's player going hands the store to another that holds a track, paused or not,
    // without waiting for the tab to ask; so does a player arriving after the last one left.
    void theNextPlayerTakesOver_data()
    {
        QTest::addColumn<QString>("firstStatus");
        QTest::addColumn<bool>("secondLater");
        QTest::newRow("the playing one quits") << "Playing" << false;
        QTest::newRow("the paused one quits") << "Paused" << false;
        QTest::newRow("a new one appears") << "Playing" << true;
    }
    void theNextPlayerTakesOver()
    {
        QFETCH(QString, firstStatus);
        QFETCH(bool, secondLater);
        // Created on demand, since one row needs the second player only after the first has left.
        // It is paused in every row, which shows that a track needn't be playing to be taken over.
        const auto second = [] { return std::make_unique<FakeMprisPlayer>("bplayer", QList<Track>{{"B song", "", "", 0, {}}}, "Paused"); };
        FakeMprisPlayer first("aplayer", {{"A song", "", "", 0, {}}}, firstStatus);
        std::unique_ptr<FakeMprisPlayer> other = secondLater ? nullptr : second();
        MediaStore store;
        store.start();
        QSignalSpy refreshed(&store, &MediaStore::refreshed);
        store.refreshFromPlayers();
        QVERIFY(refreshed.wait(3000));
        QCOMPARE(store.title(), "A song");
        if (other)
            QVERIFY(playerctl({"-l"}).contains("bplayer"));

        first.quit();
        if (secondLater) {
            // Waits for the store to be empty before the new player arrives; otherwise the row
            // could turn into an ordinary handover between two players that are both present.
            QTRY_VERIFY(!store.hasTrack());
            other = second();
        }
        QTRY_COMPARE(store.title(), "B song");
        QVERIFY(!store.playing());
        QCOMPARE(store.track()->busName, other->service());
    }

    void silentPlayerIsSkippedInTime()
    {
        // Its name sorts before zlate, so the store comes to the player that never answers first
        // and must give up on it to reach the other.
        FakeMprisPlayer silent("silent", {{"Never", "", "", 0, {}}});
        silent.silent = true;
        FakeMprisPlayer late("zlate", {{"Answered", "", "", 0, {}}}, "Paused");
        MediaStore store;
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, this, [&] { ++ticks; });
        ticker.start(50);
        QSignalSpy refreshed(&store, &MediaStore::refreshed);
        QElapsedTimer took;
        took.start();
        store.refreshFromPlayers();
        QVERIFY(refreshed.wait(5000));
        // Far below the 25 seconds a D-Bus call waits by default, so the store has to set a
        // shorter limit of its own.
        QVERIFY2(took.elapsed() < 2500, qPrintable(QString::number(took.elapsed())));
        // Ten ticks of 50 ms mean the event loop ran for about half a second during the refresh. A
        // blocking call would have held the ticks back.
        QVERIFY2(ticks >= 10, qPrintable(QString::number(ticks))); // the main thread never blocked
        QCOMPARE(store.title(), "Answered");
    }

    void artwork_data()
    {
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<int>("depth"); // bits a channel of the PNG
        QTest::addColumn<bool>("shown");
        QTest::newRow("a local file") << "file" << 8 << true;
        QTest::newRow("a download") << "http" << 8 << true;
        QTest::newRow("a 16-bit local file") << "file" << 16 << true;
        QTest::newRow("a 16-bit download") << "http" << 16 << true;
        QTest::newRow("data: gives none") << "data" << 8 << false;
        QTest::newRow("ftp: gives none") << "ftp" << 8 << false;
    }

    void artwork()
    {
        QFETCH(QString, scheme);
        QFETCH(int, depth);
        ImageServer server;
        server.body = png(Qt::red, depth);
        const QString file = TestHome::path() + "/art.png";
        QVERIFY(solid(Qt::red, depth).save(file));
        // The data: row carries the same picture that the file and http rows show, so it is
        // refused for its scheme and not for its contents.
        const QString url = scheme == "file" ? QUrl::fromLocalFile(file).toString()
            : scheme == "http"               ? server.url()
            : scheme == "data"               ? "data:image/png;base64," + QString::fromLatin1(server.body.toBase64())
                                             : "ftp://127.0.0.1/art.png";
        MediaStore store;
        QSignalSpy changed(&store, &MediaStore::artworkChanged);
        QVariantMap u = report("Playing", "Song");
        u.insert("Artwork URL", url);
        store.handle(u, spotify);
        QFETCH(bool, shown);
        if (shown) {
            QTRY_VERIFY(store.hasArtwork());
            QCOMPARE(store.accentColor().rgb(), QColor(Qt::red).rgb());
            // Eight bits a channel, whatever the file held: what a texture takes as it is.
            const QImage::Format format = store.artworkImage().format();
            QVERIFY2(format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied,
                     qPrintable(QString::number(int(format))));
            // Stopping clears the artwork and its accent.
            store.handle(report("Stopped"), spotify);
            QVERIFY(!store.hasArtwork() && !store.hasAccent());
        } else {
            Settle::nothingFollows(300); // what must not come: a picture fetched
            QVERIFY(!store.hasArtwork());
            // Refusing an address must also be silent: no change is announced when there was no
            // artwork before and there is none after.
            QCOMPARE(changed.count(), 0);
        }
    }

    void lateDownloadIsDropped()
    {
        ImageServer server;
        server.body = png(Qt::red);
        server.delayMs = 400;
        MediaStore store;
        QVariantMap first = report("Playing", "First");
        first.insert("Artwork URL", server.url());
        store.handle(first, spotify);
        // Sent while the first picture is still held back by the server's 400 ms, and by the same
        // player, so the track changes under a download that hasn't finished.
        store.handle(report("Playing", "Second"), spotify); // no artwork of its own
        // Waits until the picture has been sent. Without this the check below could pass merely
        // because nothing had arrived yet.
        QTRY_COMPARE_WITH_TIMEOUT(server.served, 1, Settle::limitMs);
        Settle::nothingFollows(300); // what must not come: the first track's late picture on the second
        QVERIFY(!store.hasArtwork());
    }

    void oversizedFileGivesNone()
    {
        const QString file = TestHome::path() + "/huge.png";
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(png(Qt::red));
        // Stretches the file to one byte over the limit. It still begins with a complete PNG, so
        // the size has to rule it out, not a failure to decode.
        f.resize(MediaStore::ArtworkMaxBytes + 1);
        f.close();
        MediaStore store;
        QVariantMap u = report("Playing", "Song");
        u.insert("Artwork URL", QUrl::fromLocalFile(file).toString());
        store.handle(u, spotify);
        Settle::nothingFollows(300); // what must not come: the oversized picture read
        QVERIFY(!store.hasArtwork());
    }
    // --- a real player: mpv with its MPRIS plug-in, on a null audio output ---

    void realPlayer()
    {
        const QString mpv = QStandardPaths::findExecutable(QStringLiteral("mpv"));
        const QString plugin = QStringLiteral("/usr/lib/mpv-mpris/mpris.so");
        const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
        if (mpv.isEmpty() || ffmpeg.isEmpty() || !QFile::exists(plugin))
            HALVANE_CANT_RUN("mpv, mpv-mpris or ffmpeg isn't installed (scripts/deps)");
        // A minute of tone whose tags the player reads back over MPRIS.
        const QString song = TestHome::path() + "/song.flac";
        QCOMPARE(QProcess::execute(ffmpeg, {"-loglevel", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:duration=60:sample_rate=8000", "-metadata", "title=Real Song", "-metadata", "artist=Real Artist", "-metadata", "album=Real Album", song}),
                 0);
        QProcess player;
        player.start(mpv, {"--no-config", "--script=" + plugin, "--ao=null", "--vo=null", "--no-terminal", song});
        // A failed check returns from the test early, so the player is stopped by a guard and not
        // by a last line. It is declared after the process and therefore runs before the process
        // object is destroyed.
        const auto stop = qScopeGuard([&] {
            player.kill();
            player.waitForFinished(5000);
        });
        QVERIFY(player.waitForStarted(5000));

        MediaStore store;
        store.start();
        const QString busName = QStringLiteral("org.mpris.MediaPlayer2.mpv");
        // A started process isn't yet a player on the bus: the plug-in claims the name some time
        // later, and a refresh before that would find nobody.
        QTRY_VERIFY_WITH_TIMEOUT(QDBusConnection::sessionBus().interface()->isServiceRegistered(busName), 30000);
        QSignalSpy refreshed(&store, &MediaStore::refreshed);
        store.refreshFromPlayers();
        QVERIFY(refreshed.wait(5000));
        // The player names its file's tags as soon as it has read them.
        QTRY_COMPARE_WITH_TIMEOUT(store.title(), "Real Song", 15000);
        QCOMPARE(store.artist(), "Real Artist");
        QCOMPARE(store.album(), "Real Album");
        QVERIFY2(std::abs(store.duration() - 60) < 0.5, qPrintable(QString::number(store.duration())));
        QVERIFY(store.playing());
        QCOMPARE(store.track()->busName, busName);
        QTRY_COMPARE(store.playerName(), "mpv"); // its MPRIS Identity

        store.send(MediaStore::Command::PlayPause);
        QVERIFY(!store.playing());
        QTRY_COMPARE_WITH_TIMEOUT(playerctl({"-p", "mpv", "status"}), "Paused", 5000);

        store.seek(42.5);
        // The player is paused by now, so its position stays put and can be polled until the seek
        // has taken effect.
        QTRY_VERIFY_WITH_TIMEOUT(std::abs(playerctl({"-p", "mpv", "position"}).toDouble() - 42.5) < 0.5, 5000);

        // Driven by another client, the store follows at once.
        playerctl({"-p", "mpv", "play"});
        QTRY_VERIFY_WITH_TIMEOUT(store.playing(), 5000);
        // Playback resumes from the place of the seek, so within a second of 42.5 shows that the
        // store kept or read the real position and didn't start again from zero.
        QVERIFY(store.track()->position && std::abs(*store.track()->position - 42.5) < 1);
        playerctl({"-p", "mpv", "pause"});
        QTRY_VERIFY_WITH_TIMEOUT(!store.playing(), 5000);
        QCOMPARE(store.title(), "Real Song"); // a status-only change keeps the track

        // The player quitting takes its track away.
        player.terminate();
        QTRY_VERIFY_WITH_TIMEOUT(!store.hasTrack(), 10000);
    }
};

HALVANE_BUS_TEST_MAIN(TestMediaStore)
#include "tst_mediastore.moc"
