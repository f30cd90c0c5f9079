// The closed notch's media row, fed by the now-playing store from a player on a private bus.
#include "App/LiveFeed.h"
#include "Agents/AgentStore.h"
#include "Custom/CustomWidgetStore.h"
#include "Custom/WidgetBuilder.h"
#include "Notch/LiveActivitySource.h"
#include "Notch/NotchModel.h"
#include "Platform/Apps/LoginItem.h"
#include "Settings/GeneralPaneModel.h"
#include "Settings/SettingsFakes.h"
#include "Support/Defaults.h"
#include "TestHome.h"
#include "Widgets/FakeMprisPlayer.h"
#include "Editor/ScreenshotStore.h"
#include "Widgets/FocusStore.h"
#include "Widgets/MediaStore.h"
#include "Widgets/NoiseOutput.h"
#include "Widgets/PrivateBus.h"
#include "Widgets/PushStore.h"
#include "Widgets/RemindersStore.h"

#include <QGuiApplication>
#include <QSignalSpy>

namespace {

// The focus timer's noise, never heard here.
class SilentNoise final : public NoiseOutput {
public:
    // Every call does nothing, and isRunning() answers false even after start(), so code that asks
    // whether the noise is on is told it isn't.
    void setKind(int) override { }
    void start() override { }
    void pause() override { }
    bool isRunning() const override { return false; }
    void setVolume(float) override { }
};

// The timer's clock, moved by the test.
class ClockedFocus final : public FocusSystem {
public:
    // Time stands still until a test assigns a new value here, so the time left can be compared to
    // the exact second.
    QDateTime clock = QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);
    QDateTime now() const override { return clock; }
    QStringList scripts() const override { return {}; }
    void runScript(const QString&) override { }
    void chime() override { }
};

} // namespace

// Each case builds its own stores, source and feed, but all of them work on the one
// Defaults::shared(), so a setting changed in one run can reach the next.
class TestLiveFeedMedia : public QObject {
    Q_OBJECT

private slots:
    // The status and setting of a row are what the test changes to, not where it begins: each row
    // first gets the media activity on show.
    void mediaRow_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("showMediaLive");
        QTest::addColumn<QString>("shown"); // the live activity's id; empty: none
        QTest::newRow("playing") << "Playing" << true << "media";
        QTest::newRow("the setting off") << "Playing" << false << "";
        QTest::newRow("paused") << "Paused" << true << "";
    }

    void mediaRow()
    {
        QFETCH(QString, status);
        QFETCH(bool, showMediaLive);
        // The "setting off" row leaves this false in the shared defaults; without the reset, the
        // "paused" row after it would begin with no activity to lose.
        Defaults::shared().setValue("showMediaLive", true);
        FakeMprisPlayer fake("fake", {{"Song", "Artist", "Album", 200'000'000, {}}}, "Playing");
        NotchModel model{Defaults::shared()};
        AgentStore agents;
        PushStore pushes;
        RemindersStore reminders(TestHome::path() + "/calendars");
        CustomWidgetStore custom{Defaults::shared()};
        WidgetBuilder builder{Defaults::shared()};
        MediaStore media;
        ScreenshotStore shots{Defaults::shared()};
        FocusSystem focusSystem;
        SilentNoise noise;
        FocusStore focus(Defaults::shared(), focusSystem, noise);
        LiveActivitySource live;
        // Declared after the stores and the source it is given, so it is destroyed before them.
        LiveFeed feed(Defaults::shared(), {model, agents, pushes, reminders, custom, builder, media, shots, focus}, live);
        media.start();
        // The spy is in place before the refresh is asked for; wait() then counts only a signal
        // that arrives while it runs the event loop.
        QSignalSpy refreshed(&media, &MediaStore::refreshed);
        media.refreshFromPlayers();
        QVERIFY(refreshed.wait(3000));
        // Proves the row was up first. Otherwise the two rows that expect an empty id would pass
        // even if media never showed.
        QCOMPARE(live.currentId(), "media");
        QCOMPARE(live.live()->leftText, "Song");

        // Changes reach the row as they happen: the player's state, the setting (switched in the
        // settings window's General pane).
        if (status != "Playing")
            fake.setStatus(status);
        FakeProbe probe;
        LoginItem item(QStringLiteral("/opt/halvane/halvane"), TestHome::path() + "/feed/io.halvane.Halvane.desktop");
        GeneralPaneModel general(Defaults::shared(), item, probe);
        general.setShowMediaLive(showMediaLive);
        QFETCH(QString, shown);
        // For "playing" nothing has changed since the check above, so this holds at once; the
        // other rows wait for the id to become empty.
        QTRY_COMPARE(live.currentId(), shown);
    }

    // The closed notch's focus row follows the timer: shown while it runs, with the phase and the
    // time left, gone when it pauses.
    void focusRowFollowsTheTimer()
    {
        NotchModel model{Defaults::shared()};
        AgentStore agents;
        PushStore pushes;
        RemindersStore reminders(TestHome::path() + "/calendars");
        CustomWidgetStore custom{Defaults::shared()};
        WidgetBuilder builder{Defaults::shared()};
        MediaStore media;
        ScreenshotStore shots{Defaults::shared()};
        ClockedFocus clock;
        SilentNoise noise;
        FocusStore focus(Defaults::shared(), clock, noise);
        LiveActivitySource live;
        LiveFeed feed(Defaults::shared(), {model, agents, pushes, reminders, custom, builder, media, shots, focus}, live);
        // No player is made and media isn't started here, so nothing competes with the focus row.
        QCOMPARE(live.currentId(), QString());

        // A new timer stands at a focus phase; advancing it first gives the five-minute break the
        // checks below count on.
        focus.advance(); // a fresh break
        focus.start();
        QTRY_COMPARE(live.currentId(), "focus");
        QCOMPARE(live.live()->leftText, "Break");
        QCOMPARE(live.live()->rightText, "05:00");
        // 61 seconds cross a minute boundary: 300 - 61 = 239 seconds, shown as 03:59. Moving the
        // clock tells the store nothing, so tick() follows.
        clock.clock = clock.clock.addSecs(61);
        focus.tick();
        QTRY_COMPARE(live.live()->rightText, "03:59");
        // Paused with 03:59 still left, so the row goes because of the pause and not because the
        // phase ran out.
        focus.pause();
        QTRY_COMPARE(live.currentId(), QString());
    }
};

HALVANE_BUS_TEST_MAIN(TestLiveFeedMedia)
#include "tst_livefeedmedia.moc"
