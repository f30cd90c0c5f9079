/*
 * Checks which single activity LiveActivities picks from a LiveInputs snapshot, and which tab it
 * prefers to open. The helper inputs() turns short source names into a filled snapshot, so a table
 * row can switch on two rivals and state the id that must win. Qt Test calls a function such as
 * priority() once per row of its matching _data() table. Other tests fill or edit a snapshot by
 * hand to pin down texts, tints, styles, skipped sources and equality. Every test builds its own
 * inputs, so the tests share no state and can run in any order.
 */
#include "Notch/LiveActivity.h"
#include "TestHome.h"

namespace {

// Inputs with each named source active.
LiveInputs inputs(const QStringList& active)
{
    // Sources that are not named keep the defaults of LiveInputs. The order of names in the list
    // has no effect, because the checks below run in a fixed order.
    LiveInputs in;
    // A name that matches none of the checks is ignored without an error. A misspelled source in a
    // row would therefore quietly test a smaller snapshot.
    const auto on = [&](const char* name) { return active.contains(QLatin1String(name)); };
    if (on("flash"))
        in.flash = LiveInputs::Flash{QStringLiteral("F1"), QStringLiteral("lock.fill"), QStringLiteral("cmux"),
                                     QStringLiteral("Can’t pick tab")};
    if (on("approve"))
        in.needingUser << LiveInputs::Agent{QStringLiteral("claude:s1"), QStringLiteral("halvane"),
                                            QStringLiteral("needsApproval"), QStringLiteral("claude")};
    // There is one push slot, so both names fill the same push and differ in status alone. If a
    // row listed both, critical would win. The id "p" and the text "Deploy" are what the rows
    // expect back as "push-p-Deploy".
    if (on("criticalPush") || on("okPush"))
        in.pushTop = LiveInputs::Push{QStringLiteral("p"), QStringLiteral("bolt"), {}, QStringLiteral("Deploy"), on("criticalPush") ? Status::critical : Status::ok};
    if (on("shot"))
        in.freshShotName = QStringLiteral("Screenshot 1.png");
    if (on("studio"))
        in.builder.phase = QStringLiteral("running");
    if (on("reminder"))
        in.dueNow = LiveInputs::Reminder{QStringLiteral("r1"), QStringLiteral("Call Ann")};
    if (on("done"))
        in.unseenDone << LiveInputs::Agent{QStringLiteral("codex:s2"), QStringLiteral("web"), QStringLiteral("done"),
                                           QStringLiteral("codex")};
    // The fields are active, rest, stopwatch, seconds for the countdown and seconds for the
    // stopwatch, as focusClock() also fills them. This one is a running focus countdown with 600
    // seconds.
    if (on("focus"))
        in.focus = {true, false, false, 600, 0};
    if (on("working"))
        in.working << LiveInputs::Agent{QStringLiteral("claude:s3"), QStringLiteral("api"), QStringLiteral("working"),
                                        QStringLiteral("claude")};
    if (on("widget"))
        in.widgets << LiveInputs::Widget{QStringLiteral("w1"), QStringLiteral("Weather"), false,
                                         LiveInputs::WidgetLive{QStringLiteral("sun.max"), QStringLiteral("21°"), Status::ok}};
    // This widget is appended after "w1" however the row orders its names. Rows with both widgets
    // rely on that to show that a critical status outweighs list position.
    if (on("criticalWidget"))
        in.widgets << LiveInputs::Widget{QStringLiteral("w2"), QStringLiteral("Builds"), false,
                                         LiveInputs::WidgetLive{QStringLiteral("xmark"), QStringLiteral("red"), Status::critical}};
    if (on("media"))
        in.track = LiveInputs::Track{QStringLiteral("Song"), true};
    return in;
}

} // namespace

class TestLiveActivity : public QObject {
    Q_OBJECT

private slots:
    void priority_data()
    {
        // A row holds the active sources and the id of the expected winner. Moving a source up or
        // down in the ranking should break the row that pairs it with its neighbour, so change the
        // rows together with the ranking.
        QTest::addColumn<QStringList>("active");
        QTest::addColumn<QString>("id");
        // An empty id stands for no activity, since priority() maps an empty result to an empty
        // string.
        QTest::newRow("nothing") << QStringList{} << "";
        QTest::newRow("flash beats a waiting agent") << QStringList{"flash", "approve"} << "flash-F1";
        // The trailing 1 is the number of waiting agents. It belongs to the id, so the id changes
        // when another agent starts waiting; agentTexts() sees it go from 1 to 3.
        QTest::newRow("waiting agent") << QStringList{"approve", "criticalPush", "media"}
                                       << "agent-need-claude:s1-1";
        QTest::newRow("critical push beats a fresh shot") << QStringList{"criticalPush", "shot"} << "push-p-Deploy";
        QTest::newRow("shot beats studio") << QStringList{"shot", "studio"} << "shot-Screenshot 1.png";
        QTest::newRow("reminder beats finished agent") << QStringList{"reminder", "done"} << "reminder-r1";
        // A push ranks by its status. The critical one beats a fresh screenshot, while the same
        // push with status ok falls behind reminders and finished agents but still beats focus.
        QTest::newRow("other push loses to a due reminder") << QStringList{"okPush", "reminder"} << "reminder-r1";
        QTest::newRow("other push loses to a finished agent")
            << QStringList{"okPush", "done"} << "agent-done-codex:s2";
        QTest::newRow("other push beats focus") << QStringList{"okPush", "focus"} << "push-p-Deploy";
        QTest::newRow("critical widget beats focus, even later in the list")
            << QStringList{"widget", "criticalWidget", "focus"} << "custom-w2";
        QTest::newRow("focus beats working agents") << QStringList{"focus", "working"} << "focus";
        QTest::newRow("working beats a widget") << QStringList{"working", "widget"} << "agent-working-1";
        QTest::newRow("widget beats media") << QStringList{"widget", "media"} << "custom-w1";
        QTest::newRow("media last") << QStringList{"media"} << "media";
    }

    void priority()
    {
        QFETCH(QStringList, active);
        QFETCH(QString, id);
        const auto live = LiveActivities::choose(inputs(active));
        QCOMPARE(live ? live->id : QString(), id);
    }

    void preferredTab_data()
    {
        QTest::addColumn<QStringList>("active");
        QTest::addColumn<bool>("dismissCritical");
        QTest::addColumn<QString>("tab");
        // Playing media and a finished agent can both be shown live, yet neither of them asks for
        // a tab, so the result stays empty.
        QTest::newRow("nothing keeps the tab") << QStringList{"media", "done"} << false << "";
        QTest::newRow("waiting agent first") << QStringList{"approve", "shot", "criticalWidget"} << false << "agents";
        QTest::newRow("fresh shot next") << QStringList{"shot", "criticalWidget"} << false << "screenshots";
        QTest::newRow("critical widget wins though later in the list")
            << QStringList{"widget", "criticalWidget"} << false << "custom:w2";
        QTest::newRow("no critical one: the first") << QStringList{"widget"} << false << "custom:w1";
        // With "w2" dismissed, its critical status no longer counts and the choice falls back to
        // the first widget, "w1".
        QTest::newRow("a dismissed live activity never counts")
            << QStringList{"widget", "criticalWidget"} << true << "custom:w1";
    }

    void preferredTab()
    {
        QFETCH(QStringList, active);
        QFETCH(bool, dismissCritical);
        QFETCH(QString, tab);
        LiveInputs in = inputs(active);
        // Iterates by reference, because the flag has to land in the snapshot itself and not in a
        // copy of the widget.
        for (auto& w : in.widgets)
            if (dismissCritical && w.id == QLatin1String("w2"))
                w.liveDismissed = true;
        const auto preferred = LiveActivities::preferredTab(in);
        QCOMPARE(preferred ? preferred->key() : QString(), tab);
    }

    void agentTexts()
    {
        LiveInputs in = inputs({"approve"});
        // Dereferencing without a check relies on the snapshot holding a source that yields an
        // activity, here the waiting agent.
        auto live = *LiveActivities::choose(in);
        QCOMPARE(live.leftText, QStringLiteral("halvane"));
        QCOMPARE(live.rightText, QStringLiteral("Approve?"));
        QCOMPARE(live.tint, LiveActivities::named("orange"));
        QCOMPARE(live.style, LiveActivity::Style::pulse);
        QCOMPARE(live.agent, QStringLiteral("claude"));
        // Adds the same agent twice more, giving three entries with one id. The expected "3 need
        // you" shows that entries are counted, not distinct agents, and that the text switches
        // from the state of one agent to a count.
        in.needingUser << in.needingUser.first() << in.needingUser.first();
        live = *LiveActivities::choose(in);
        QCOMPARE(live.rightText, QStringLiteral("3 need you"));
        QCOMPARE(live.id, QStringLiteral("agent-need-claude:s1-3"));
        // A single agent again, now waiting for input instead of approval, so the text depends on
        // its state: "Waiting" rather than "Approve?".
        in.needingUser = {{QStringLiteral("x"), QStringLiteral("p"), QStringLiteral("waitingInput"), {}}};
        QCOMPARE(LiveActivities::choose(in)->rightText, QStringLiteral("Waiting"));

        LiveInputs two = inputs({"working"});
        two.working << two.working.first();
        live = *LiveActivities::choose(two);
        QCOMPARE(live.leftText, QStringLiteral("2 agents"));
        QCOMPARE(live.id, QStringLiteral("agent-working-2"));
        QCOMPARE(live.style, LiveActivity::Style::spin);
    }

    void focusClock_data()
    {
        QTest::addColumn<bool>("rest");
        QTest::addColumn<bool>("stopwatch");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("right");
        QTest::addColumn<QString>("icon");
        // 125 seconds are 2 minutes and 5 seconds, and both parts are padded to two digits:
        // "02:05".
        QTest::newRow("break") << true << false << 125 << "Break"
                               << "02:05"
                               << "cup.and.saucer.fill";
        // Minutes do not roll over into hours, so 3600 seconds read "60:00" and not "1:00:00".
        QTest::newRow("an hour") << false << false << 3600 << "Focus"
                                 << "60:00"
                                 << "timer";
        QTest::newRow("stopwatch") << false << true << 59 << "Stopwatch"
                                   << "00:59"
                                   << "timer";
    }

    void focusClock()
    {
        QFETCH(bool, rest);
        QFETCH(bool, stopwatch);
        QFETCH(int, seconds);
        QFETCH(QString, left);
        QFETCH(QString, right);
        QFETCH(QString, icon);
        LiveInputs in;
        // The seconds go into the countdown field or the stopwatch field and the other one is
        // zero. Reading the wrong field would show "00:00" and fail the row.
        in.focus = {true, rest, stopwatch, stopwatch ? 0 : seconds, stopwatch ? seconds : 0};
        const auto live = *LiveActivities::choose(in);
        QCOMPARE(live.leftText, left);
        QCOMPARE(live.rightText, right);
        QCOMPARE(live.icon, icon);
        QCOMPARE(live.tint, LiveActivities::named(rest ? "mint" : "orange"));
    }

    void studioStates_data()
    {
        QTest::addColumn<QString>("phase");
        QTest::addColumn<bool>("unseen");
        QTest::addColumn<QString>("right");
        QTest::newRow("running") << "running" << true << "Building";
        QTest::newRow("finished unseen") << "finished" << true << "Ready";
        QTest::newRow("failed unseen") << "failed" << true << "Stopped";
        QTest::newRow("composing unseen") << "composing" << true << "Stopped";
        // Once a finished build has been seen it yields no activity at all, hence the empty text.
        // The same phase while unseen gives "Ready".
        QTest::newRow("finished seen") << "finished" << false << "";
    }

    void studioStates()
    {
        QFETCH(QString, phase);
        QFETCH(bool, unseen);
        QFETCH(QString, right);
        LiveInputs in;
        in.builder = {phase, unseen, {}};
        const auto live = LiveActivities::choose(in);
        QCOMPARE(live ? live->rightText : QString(), right);
    }

    void skippedSources()
    {
        LiveInputs in = inputs({"widget", "criticalWidget", "media"});
        // Dismissing both widgets removes them from the choice, including the critical one, which
        // leaves media as the winner.
        for (auto& w : in.widgets)
            w.liveDismissed = true;
        QCOMPARE(LiveActivities::choose(in)->id, QStringLiteral("media"));
        in.showMediaLive = false;
        QVERIFY(!LiveActivities::choose(in));
        // Turned back on so that the next check fails for one reason alone: the track is paused.
        in.showMediaLive = true;
        in.track->playing = false;
        QVERIFY(!LiveActivities::choose(in));
    }

    void pushStyles()
    {
        // The fourth field is the text shown, which happens to read "ok"; the status is the last
        // field and is left at its default. That gives a plain style and a nearly white tint until
        // a status is set.
        LiveInputs::Push push{QStringLiteral("a"), QStringLiteral("bolt"), QStringLiteral("CI"), QStringLiteral("ok"), {}};
        LiveActivity live = LiveActivities::pushLive(push);
        QCOMPARE(live.rightTint, QColor::fromRgbF(1, 1, 1, 0.85f));
        QCOMPARE(live.style, LiveActivity::Style::plain);
        push.status = Status::running;
        live = LiveActivities::pushLive(push);
        QCOMPARE(live.style, LiveActivity::Style::spin);
        QCOMPARE(live.rightTint, LiveActivities::named("blue"));
    }

    void equality()
    {
        const LiveActivity a = *LiveActivities::choose(inputs({"done"}));
        LiveActivity b = a;
        QVERIFY(a == b);
        b.tint = Qt::red;
        QVERIFY(!(a == b));
        b = a;
        // The activity came from a codex entry, so changing the agent alone must make the two
        // unequal. The copy is restored first, otherwise the red tint would already explain the
        // difference.
        b.agent = QStringLiteral("claude");
        QVERIFY(!(a == b));
    }
};

HALVANE_TEST_MAIN(TestLiveActivity)
#include "tst_liveactivity.moc"
