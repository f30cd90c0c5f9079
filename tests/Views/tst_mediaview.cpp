// The Now Playing tab off screen: the empty state, the card for a playing and a paused track,
// the seek bar's texts and fill, and the drag and key that control the player.
#include "Platform/MediaPlayers.h"
#include "TestHome.h"
#include "Usage/ViewHarness.h"
#include "Widgets/MediaStore.h"

#include <QQuickView>

namespace {

// No player on any bus; the commands it gets, in order.
class LoggedPlayers final : public MediaPlayers {
public:
    // Commands in the order they arrive, as plain text; init() empties it, so a test sees only
    // what it caused itself.
    QStringList log;
    void start() override { }
    // Answers before returning, with an empty list, so no track can come from here; tests feed the
    // store through handle() instead.
    void names(QObject*, Names done) override { done({}); }
    void ask(const QString&, QObject*, Answer done) override { done(std::nullopt); }
    // Logs the command as its enum number; an expected entry has to be built with the same cast,
    // as spaceTogglesPlay() does.
    void send(const QString&, Command command) override { log << QStringLiteral("send %1").arg(int(command)); }
    void setPosition(const QString&, const QString& trackId, qint64 us) override
    {
        // The time is logged in microseconds, so 200 s reads 200000000.
        log << QStringLiteral("SetPosition %1 %2").arg(trackId).arg(us);
    }
    void seekBy(const QString&, qint64 us) override { log << QStringLiteral("Seek %1").arg(us); }
    void open(const QString&) override { log << QStringLiteral("open"); }
    Identity identity(const QString&) const override { return {QStringLiteral("Fake Player"), {}}; }
};

// A missing item gives "<hidden>" rather than an empty string, so a data row can expect an absent
// text through the same column as a shown one.
QString text(QQuickWindow* window, const char* name)
{
    QQuickItem* item = ViewHarness::item(window->contentItem(), QString::fromLatin1(name));
    return item ? item->property("text").toString() : QStringLiteral("<hidden>");
}

} // namespace

// All tests share one store, made in initTestCase(). Each test feeds it a player report, builds a
// fresh view, and then reads the QML items by name or checks the commands logged by the fake
// player.
class TestMediaView : public QObject {
    Q_OBJECT

    QDateTime m_now = QDateTime::fromSecsSinceEpoch(1800000000, Qt::UTC);
    // Not owned: the store holds the object, so this pointer is good only as long as m_store
    // lives.
    LoggedPlayers* m_players = nullptr;
    std::unique_ptr<MediaStore> m_store;

    // Feeds the store one report as if a player had sent it. The duration is in milliseconds but
    // the position in seconds: 200000 and 125 mean 125 s into a 200 s track. A negative duration
    // leaves the key out of the report, while 0 is sent as 0, so the two cases can be tested
    // apart.
    void play(const QString& state, double durationMs, const QString& artist, const QString& album, double position = 125)
    {
        QVariantMap u{{"Player State", state}, {"Name", "A Song"}, {"Artist", artist}, {"Album", album}, {"Playback Position", position}, {"Track ID", "/t/1"}};
        if (durationMs >= 0)
            u.insert("Duration", durationMs);
        // The track ID is the same on every call, so a second play() reports on the same track
        // instead of starting another.
        m_store->handle(u, QStringLiteral("org.mpris.MediaPlayer2.spotify"));
    }

private slots:
    void initTestCase()
    {
        auto players = std::make_unique<LoggedPlayers>();
        // The raw pointer has to be taken before the move below, which leaves `players` null.
        m_players = players.get();
        // The store reads its time from m_now, which no test changes, so a playing track stays at
        // 125 s however long a test waits.
        m_store = std::make_unique<MediaStore>(std::move(players), [this] { return m_now; });
        ViewHarness::registerStore(m_store.get());
    }

    void init()
    {
        QmlWarnings::failTest();
        // The store outlives each test, so a stop report ends the track left by the previous one.
        // The log is cleared after it, so that nothing sent in response counts for the test.
        m_store->handle({{"Player State", "Stopped"}}, QStringLiteral("org.mpris.MediaPlayer2.spotify"));
        m_players->log.clear();
    }

    void emptyState()
    {
        const auto window = ViewHarness::show("Media/MediaView", QSize(560, 170));
        QVERIFY(window);
        QQuickItem* empty = ViewHarness::item(window->contentItem(), "mediaEmpty");
        QVERIFY(empty);
        QCOMPARE(empty->property("title").toString(), "Nothing playing");
        QCOMPARE(empty->property("detail").toString(), "Play something in a media player or Spotify.");
        // The empty state replaces the card; card() checks the opposite case.
        QVERIFY(!ViewHarness::item(window->contentItem(), "mediaCard"));
    }

    void card_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<double>("durationMs");
        QTest::addColumn<QString>("artist");
        QTest::addColumn<QString>("album");
        QTest::addColumn<QString>("header");
        QTest::addColumn<bool>("equalizer");
        QTest::addColumn<double>("artworkScale");
        QTest::addColumn<QString>("secondLine");
        QTest::addColumn<QString>("elapsed"); // "<hidden>": no scrubber
        QTest::addColumn<QString>("remaining");
        // Elapsed share of the bar's width, 125 / 200 = 0.625; -1 means there is no bar to
        // measure.
        QTest::addColumn<double>("fill");
        QTest::newRow("playing at 125 of 200 s") << "Playing" << 200000.0 << "Artist"
                                                 << "Album"
                                                 << "NOW PLAYING" << true
                                                 << 1.0 << "Artist \u2014 Album"
                                                 << "02:05"
                                                 << "-01:15" << 0.625;
        QTest::newRow("paused") << "Paused" << 200000.0 << "Artist"
                                << "Album"
                                << "PAUSED" << false << 0.92
                                << "Artist \u2014 Album"
                                << "02:05"
                                << "-01:15" << 0.625;
        // -1 makes play() omit the duration altogether, unlike the next row, which sends a
        // duration of 0.
        QTest::newRow("no duration: no scrubber") << "Playing" << -1.0 << "Artist"
                                                  << "Album"
                                                  << "NOW PLAYING" << true
                                                  << 1.0 << "Artist \u2014 Album"
                                                  << "<hidden>"
                                                  << "<hidden>" << -1.0;
        QTest::newRow("a duration of 0: no scrubber") << "Playing" << 0.0 << "Artist"
                                                      << ""
                                                      << "NOW PLAYING" << true
                                                      << 1.0 << "Artist"
                                                      << "<hidden>"
                                                      << "<hidden>" << -1.0;
        QTest::newRow("empty artist: the album alone") << "Paused" << 200000.0 << ""
                                                       << "Album"
                                                       << "PAUSED" << false
                                                       << 0.92 << "Album"
                                                       << "02:05"
                                                       << "-01:15" << 0.625;
    }

    void card()
    {
        QFETCH(QString, state);
        QFETCH(double, durationMs);
        QFETCH(QString, artist);
        QFETCH(QString, album);
        QFETCH(double, fill);
        // The report goes in before the view is built, so this covers the view's first state;
        // barFollowsEveryReport() covers a change while it is shown.
        play(state, durationMs, artist, album);
        const auto window = ViewHarness::show("Media/MediaView", QSize(560, 170));
        QVERIFY(window);
        QQuickItem* root = window->contentItem();
        QVERIFY(!ViewHarness::item(root, "mediaEmpty"));
        QCOMPARE(text(window.get(), "mediaTitle"), "A Song");
        QTEST(text(window.get(), "mediaSecondLine"), "secondLine");
        QTEST(text(window.get(), "mediaState"), "header");
        QTEST(ViewHarness::item(root, "mediaEqualizer") != nullptr, "equalizer");
        QFETCH(double, artworkScale);
        // Polled with a tolerance, because the scale may still be on its way to 0.92 when the
        // window appears.
        QTRY_VERIFY(std::abs(ViewHarness::item(root, "mediaArtwork")->scale() - artworkScale) < 0.005);
        QTEST(text(window.get(), "elapsedText"), "elapsed");
        QTEST(text(window.get(), "remainingText"), "remaining");
        // Rows without a scrubber have no fill item, and reading its width would dereference null.
        if (fill >= 0) {
            QQuickItem* area = ViewHarness::item(root, "scrubberArea");
            // Compared as a ratio, so the check doesn't depend on how wide the layout makes the
            // bar.
            QTRY_VERIFY(std::abs(ViewHarness::item(root, "scrubberFill")->width() / area->width() - fill) < 0.005);
        }
        if (state == "Paused") {
            // The paused label is told by its opacity: its alpha must stay below 0.7.
            const QColor muted = ViewHarness::item(root, "mediaState")->property("color").value<QColor>();
            QVERIFY2(muted.alphaF() < 0.7, qPrintable(muted.name(QColor::HexArgb)));
        }
        // Without artwork: the gradient square and the pink wash.
        QVERIFY(ViewHarness::item(root, "mediaArtworkGradient"));
        QVERIFY(ViewHarness::drawn(window->grabWindow()) > 0.3);
    }

    // The open-player button names what it opens in a tooltip while the pointer rests on it.
    void openPlayerTooltip()
    {
        play("Playing", 200000, "An Artist", "An Album");
        const auto window = ViewHarness::show("Media/MediaView", QSize(560, 170));
        QVERIFY(window);
        QQuickItem* button = ViewHarness::item(window->contentItem(), "mediaOpenPlayer");
        QVERIFY(button);
        QQuickItem* tip = nullptr;
        // The tooltip is recognised by having both a `shown` and a `text` property, since
        // property() returns an invalid variant for one that doesn't exist. If several children
        // matched, the last would be used.
        for (QQuickItem* child : button->findChildren<QQuickItem*>())
            if (child->property("shown").isValid() && child->property("text").isValid())
                tip = child;
        QVERIFY(tip);
        QCOMPARE(tip->property("text").toString(), "Open " + m_store->property("playerName").toString());
        QVERIFY(!tip->property("shown").toBool());
        // QTest takes window coordinates, so the button's centre is mapped to the scene first.
        QTest::mouseMove(window.get(), button->mapToScene({button->width() / 2, button->height() / 2}).toPoint());
        QTRY_VERIFY(tip->property("shown").toBool());
    }

    // The artwork fills its square with rounded corners; its colour tints the state label.
    void artwork()
    {
        QImage art(64, 64, QImage::Format_RGB32);
        // One solid colour makes the expected pixel known wherever the picture is cropped or
        // scaled.
        art.fill(QColor(0, 0, 255));
        const QString file = TestHome::path() + "/art.png";
        QVERIFY(art.save(file));
        QVariantMap u{{"Player State", "Playing"}, {"Name", "With Art"}, {"Artwork URL", QUrl::fromLocalFile(file).toString()}};
        m_store->handle(u, QStringLiteral("org.mpris.MediaPlayer2.vlc"));
        // Waits for the artwork before the view is built, so that the single screenshot below
        // can't catch the placeholder.
        QTRY_VERIFY(m_store->hasArtwork());
        const auto window = ViewHarness::show("Media/MediaView", QSize(560, 170));
        QVERIFY(window);
        QQuickItem* square = ViewHarness::item(window->contentItem(), "mediaArtwork");
        QVERIFY(square);
        QVERIFY(!ViewHarness::item(window->contentItem(), "mediaArtworkGradient"));
        const QImage shot = window->grabWindow();
        const QPointF centre = square->mapToScene(QPointF(square->width() / 2, square->height() / 2));
        // Scene coordinates index the screenshot directly, which holds while one logical pixel is
        // one image pixel.
        const QColor drawn = shot.pixelColor(centre.toPoint());
        QVERIFY2(drawn.blue() > 200 && drawn.red() < 60, qPrintable(drawn.name()));
        // One pixel inside the square's bounds: a square corner would show the full blue of 255
        // here, a rounded one shows what lies behind.
        const QPointF corner = square->mapToScene(QPointF(1, 1));
        QVERIFY2(shot.pixelColor(corner.toPoint()).blue() < 200, "the corner is rounded off");
        // name() leaves out the alpha, so only the red, green and blue of the label are compared
        // with the accent.
        QTRY_COMPARE(ViewHarness::item(window->contentItem(), "mediaState")->property("color").value<QColor>().name(),
                     m_store->accentName());
    }

    void timeTexts_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        // Minutes run on past 59 with no hours part: 3725 s = 62 × 60 + 5.
        QTest::newRow("minutes past the hour") << 3725.0 << "62:05";
        QTest::newRow("fractions dropped") << 125.9 << "02:05";
        QTest::newRow("zero") << 0.0 << "00:00";
        QTest::newRow("not a number") << qQNaN() << "00:00";
        QTest::newRow("infinite") << qInf() << "00:00";
    }

    void timeTexts()
    {
        QFETCH(double, seconds);
        QTEST(MediaStore::timeText(seconds), "text");
    }

    void dragPastTheEnds_data()
    {
        QTest::addColumn<int>("toX"); // relative to the bar's width: -1 left of it, 2 right of it
        QTest::addColumn<QString>("call");
        QTest::addColumn<double>("position");
        // The bar's end is the 200 s duration, sent to the player as 200 × 1,000,000 microseconds.
        QTest::newRow("past the end: the duration") << 2 << "SetPosition /t/1 200000000" << 200.0;
        QTest::newRow("before the start: 0") << -1 << "SetPosition /t/1 0" << 0.0;
    }

    void dragPastTheEnds()
    {
        QFETCH(int, toX);
        play("Playing", 200000, "Artist", "Album");
        const auto window = ViewHarness::show("Media/MediaView", QSize(560, 170));
        QVERIFY(window);
        QQuickItem* area = ViewHarness::item(window->contentItem(), "scrubberArea");
        QVERIFY(area);
        const QPoint start = area->mapToScene(QPointF(area->width() / 2, area->height() / 2)).toPoint();
        // Only the sign of toX matters: the drag ends 10 pixels outside the bar on that side.
        const QPoint end = area->mapToScene(QPointF(toX > 0 ? area->width() + 10 : -10, area->height() / 2)).toPoint();
        QTest::mousePress(window.get(), Qt::LeftButton, {}, start);
        // A stop halfway makes this a drag of several moves, not a jump from press to release.
        QTest::mouseMove(window.get(), (start + end) / 2);
        QTest::mouseMove(window.get(), end);
        QTest::mouseRelease(window.get(), Qt::LeftButton, {}, end);
        // The first command must already carry the final position: one sent at the press, in the
        // middle of the bar, would be 100 s and fail. value(0) gives an empty string when nothing
        // was sent, so the row fails without reading past the list.
        QTEST(m_players->log.value(0), "call");
        // The fake player never reports back, so the store must have taken over the new position
        // itself.
        QTEST(*m_store->track()->position, "position");
    }

    // A report from the player moves the bar and its texts at once, not at the next half-second step.
    void barFollowsEveryReport()
    {
        play("Paused", 200000, "Artist", "Album");
        const auto window = ViewHarness::show("Media/MediaView", QSize(560, 170));
        QVERIFY(window);
        QCOMPARE(text(window.get(), "elapsedText"), "02:05");
        play("Paused", 200000, "Artist", "Album", 30);
        // A plain compare with no retry: the texts must have changed by the time play() returns.
        // At 30 of 200 s, 170 s remain, shown as 02:50.
        QCOMPARE(text(window.get(), "elapsedText"), "00:30");
        QCOMPARE(text(window.get(), "remainingText"), "-02:50");
    }

    void spaceTogglesPlay()
    {
        play("Playing", 200000, "Artist", "Album");
        const auto window = ViewHarness::show("Media/MediaView", QSize(560, 170));
        QVERIFY(window);
        QTest::keyClick(window.get(), Qt::Key_Space, Qt::ControlModifier);
        QVERIFY(m_store->playing()); // with a modifier: not the play key
        QTest::keyClick(window.get(), Qt::Key_Space);
        // Comparing the whole log shows that Ctrl+Space sent nothing and that Space sent exactly
        // one command.
        QCOMPARE(m_players->log, QStringList{QStringLiteral("send %1").arg(int(MediaPlayers::Command::playPause))});
        // No report follows from the fake player, so the store flips its own state as it sends the
        // command.
        QVERIFY(!m_store->playing());
        QTRY_COMPARE(text(window.get(), "mediaState"), "PAUSED");
    }
};

// The class is defined in a .cpp file, so the moc output for its Q_OBJECT is included below, after
// the full definition.
HALVANE_TEST_GUI_MAIN(TestMediaView)
#include "tst_mediaview.moc"
