/*
 * Checks the small models behind the welcome pages: the animated beats, the typing demo, the
 * launch-at-login switch and the tasks that tick when the user tries the notch and the search. The
 * beats and the typing demo are stepped by hand where possible, and the event loop is run only
 * where a timer is itself under test. The tasks get a real NotchModel and CommandStore through an
 * OnboardingSession, so they are driven by changes in those two, apart from the answers, which are
 * passed to them directly. FakeLoginItem replaces the system's login item, so nothing is
 * registered on the machine.
 */
#include "Settle.h"
#include "Command/CommandStore.h"
#include "Notch/NotchModel.h"
#include "Onboarding/LaunchAtLogin.h"
#include "Onboarding/MiniTyping.h"
#include "Onboarding/OnboardingSession.h"
#include "Onboarding/PageTasks.h"
#include "Onboarding/WelcomeBeats.h"
#include "Support/Defaults.h"
#include "TestHome.h"

#include <QPointer>
#include <QSignalSpy>

namespace {

using Stage = MiniNotchStages::Stage;

// A login item held in memory. Both counters go up before the refusal is looked at, so they count
// attempts, not successes, and a refused call leaves status as it was.
struct FakeLoginItem final : LoginItemPort {
    bool status = false;
    bool refuse = false;
    int registers = 0;
    int unregisters = 0;
    bool enabled() const override { return status; }
    Result<void> registerItem() override
    {
        ++registers;
        if (refuse)
            return fail(QStringLiteral("the autostart folder can't be written"));
        status = true;
        return {};
    }
    Result<void> unregisterItem() override
    {
        ++unregisters;
        if (refuse)
            return fail(QStringLiteral("the autostart file can't be removed"));
        status = false;
        return {};
    }
};

} // namespace

class TestOnboardingPages : public QObject {
    Q_OBJECT
private slots:
    void beatTable_data()
    {
        QTest::addColumn<int>("advances");
        QTest::addColumn<Stage>("stage");
        QTest::addColumn<bool>("landed");
        QTest::addColumn<QString>("caption");
        QTest::newRow("start") << 0 << Stage::Idle << true << "Lives in your notch";
        QTest::newRow("beat 1") << 1 << Stage::Music << true << "Shows what's playing";
        QTest::newRow("beat 2") << 2 << Stage::Open << true << "Opens when you point at it";
        // On arrival at beat 3 only fileLanded() changes: the stage and caption are still those of
        // beat 2 until the follow-ups run.
        QTest::newRow("beat 3, at once") << 3 << Stage::Open << false << "Opens when you point at it";
        QTest::newRow("beat 4") << 4 << Stage::Alert << true << "Taps you when it matters";
        QTest::newRow("beat 4 wraps to 0") << 5 << Stage::Idle << true << "Lives in your notch";
    }
    void beatTable()
    {
        QFETCH(int, advances);
        QFETCH(Stage, stage);
        QFETCH(bool, landed);
        QFETCH(QString, caption);
        WelcomeBeats beats;
        for (int i = 0; i < advances; ++i) {
            beats.advance();
            // The third advance (i == 2) reaches beat 3. The rows that go further wait here until
            // its follow-ups are over, so that a late one can't change beat 4. The row that stops
            // at 3 doesn't wait, since it checks the state at once.
            if (i == 2 && advances > 3)
                QTRY_COMPARE(beats.stage(), Stage::Drop); // let beat 3's follow-ups run out
        }
        // There are five beats, 0 to 4, so the fifth advance is back at 5 % 5 = 0.
        QCOMPARE(beats.beat(), advances % 5);
        QCOMPARE(beats.stage(), stage);
        QCOMPARE(beats.fileLanded(), landed);
        QCOMPARE(beats.caption(), caption);
    }

    void beatThreeFollowUps()
    {
        WelcomeBeats beats;
        for (int i = 0; i < 3; ++i)
            beats.advance();
        QVERIFY(!beats.fileLanded());
        QTRY_VERIFY_WITH_TIMEOUT(beats.fileLanded(), 1000);
        // Read right after the wait above has seen the file land, so this relies on the drop stage
        // coming clearly later than the landing.
        QCOMPARE(beats.stage(), Stage::Open); // the file lands first, the drop target follows
        QTRY_COMPARE_WITH_TIMEOUT(beats.stage(), Stage::Drop, 1000);
        QCOMPARE(beats.caption(), QStringLiteral("Drop files to convert them"));
    }

    void pageGoneMidBeat()
    {
        // The follow-ups of beat 3 must die with the page; under the sanitizers a follow-up that
        // outlived it would touch freed memory here.
        QPointer<WelcomeBeats> beats = new WelcomeBeats;
        // With the loop running as well, both the loop's timer and the follow-ups are pending when
        // the object is deleted.
        beats->setRunning(true);
        for (int i = 0; i < 3; ++i)
            beats->advance();
        delete beats;
        // Past the latest follow-up's time, its timer's coarse slack included.
        const auto past = Settle::atTimer<bool>(WelcomeBeats::kDropMs * 11 / 10, [] { return true; });
        // Qt's coarse timers may be off by 5 percent; sampling at 110 percent of kDropMs leaves
        // that margin behind.
        QTRY_VERIFY_WITH_TIMEOUT(past->has_value(), Settle::limitMs);
        QVERIFY(beats.isNull());
    }

    void runningStartsTheLoopAndStoppingHaltsIt()
    {
        WelcomeBeats beats;
        beats.setRunning(true);
        // Starting the loop doesn't advance it: beat 0 is shown for its full time before the first
        // change.
        QCOMPARE(beats.stage(), Stage::Idle);
        QTRY_COMPARE_WITH_TIMEOUT(beats.stage(), Stage::Music, 2000);
        beats.setRunning(false);
        // Read when the stopped loop's next beat would have come.
        const auto next = Settle::atTimer<int>(
            WelcomeBeats::kLoopMs, [&] { return beats.beat(); }, Qt::PreciseTimer);
        QTRY_VERIFY_WITH_TIMEOUT(next->has_value(), WelcomeBeats::kLoopMs + Settle::limitMs);
        // Still the beat that was showing when the loop was stopped; a tick that slipped through
        // would have made it 2.
        QCOMPARE(**next, 1);
    }

    void launchAtLoginCallsOnlyOnChanges()
    {
        FakeLoginItem item;
        // Set before the switch is built, because the constructor takes its first position from
        // enabled().
        item.status = true;
        LaunchAtLogin onAlready(&item);
        QVERIFY(onAlready.on());
        // Showing the current state must not register or unregister anything. Both counts being 0
        // here also lets the second half compare them with exact numbers.
        QCOMPARE(item.registers + item.unregisters, 0);

        item.status = false;
        LaunchAtLogin login(&item);
        QVERIFY(!login.on());
        login.setOn(true);
        // Asking for the position the switch already has makes no call, so registers stays at 1.
        login.setOn(true);
        login.setOn(false);
        QCOMPARE(item.registers, 1);
        QCOMPARE(item.unregisters, 1);
    }

    void refusedLoginItemPutsTheSwitchBack_data()
    {
        QTest::addColumn<bool>("status");
        // status is the state before the attempt: from false the test asks to register, from true
        // to unregister.
        QTest::newRow("register refused") << false;
        QTest::newRow("unregister refused") << true;
    }
    void refusedLoginItemPutsTheSwitchBack()
    {
        QFETCH(bool, status);
        FakeLoginItem item;
        item.status = status;
        item.refuse = true;
        LaunchAtLogin login(&item);
        QSignalSpy changes(&login, &LaunchAtLogin::onChanged);
        login.setOn(!status);
        QCOMPARE(login.on(), status);
        // Both changes have to be announced, otherwise a switch bound to on() would stay in the
        // refused position.
        QCOMPARE(changes.count(), 2); // flipped, then put back
        // One attempt only: putting the switch back must not call the login item again.
        QCOMPARE(item.registers + item.unregisters, 1);
    }

    // Events on the real notch and command bar, one letter each: o/c the notch opens/closes,
    // O/C the bar opens/closes, and an answer title after '='.
    void tryAndSearchTicks_data()
    {
        QTest::addColumn<bool>("notchOpenOnArrival");
        QTest::addColumn<bool>("barOpenOnArrival");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<bool>("tryDone");
        QTest::addColumn<bool>("barOpened");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<int>("ticks");
        QTest::newRow("nothing happens") << false << false << QStringList{} << false << false << false << 0;
        QTest::newRow("one opening ticks once") << false << false << QStringList{"o"} << true << false << false << 1;
        QTest::newRow("a second opening ticks nothing more")
            << false << false << QStringList{"o", "c", "o"} << true << false << false << 1;
        // Only an opening that happens after the tasks join the session counts, so a notch that is
        // already open leaves the task undone until it is closed and opened again.
        QTest::newRow("already open on arrival") << true << false << QStringList{} << false << false << false << 0;
        QTest::newRow("already open, then closed and opened")
            << true << false << QStringList{"c", "o"} << true << false << false << 1;
        QTest::newRow("bar opens") << false << false << QStringList{"O"} << false << true << false << 1;
        QTest::newRow("bar already open on arrival") << false << true << QStringList{} << false << false << false << 0;
        QTest::newRow("bar reopened") << false << true << QStringList{"C", "O"} << false << true << false << 1;
        // Opening the bar gives the first tick. The "…" placeholder gives none, and "36" gives the
        // second.
        QTest::newRow("placeholder, then the amount")
            << false << false << QStringList{"O", "=…", "=36"} << false << true << true << 2;
        QTest::newRow("placeholder alone") << false << false << QStringList{"O", "=…"} << false << true << false << 1;
        // The answer counts on its own, whether or not the bar was seen to open.
        QTest::newRow("an answer before the bar opened")
            << false << false << QStringList{"=36"} << false << false << true << 1;
        // The first "36" ticks; neither the empty title nor the later "42" adds another.
        QTest::newRow("a second answer") << false << false << QStringList{"=36", "=", "=42"} << false << false << true
                                         << 1;
    }
    void tryAndSearchTicks()
    {
        QFETCH(bool, notchOpenOnArrival);
        QFETCH(bool, barOpenOnArrival);
        QFETCH(QStringList, events);
        QFETCH(bool, tryDone);
        QFETCH(bool, barOpened);
        QFETCH(bool, answered);
        QFETCH(int, ticks);
        NotchModel model{Defaults::shared()};
        CommandStore command{Defaults::shared()};
        // The arrival states are set before the tasks get their session, so the tasks meet them as
        // existing state and not as a change.
        if (notchOpenOnArrival)
            model.setMode(NotchModel::Mode::Expanded);
        if (barOpenOnArrival)
            command.open(QString());
        OnboardingSession session(model, Defaults::shared());
        session.setCommand(&command);
        TryTasks tryTasks;
        SearchTasks searchTasks;
        tryTasks.setSession(&session);
        searchTasks.setSession(&session);
        QSignalSpy tryTicks(&tryTasks, &TryTasks::ticked);
        QSignalSpy searchTicks(&searchTasks, &SearchTasks::ticked);
        // Anything but the four letters is an answer: mid(1) drops the "=", so a lone "=" passes
        // an empty title.
        for (const QString& e : events) {
            if (e == "o")
                model.setMode(NotchModel::Mode::Expanded);
            else if (e == "c")
                model.setMode(NotchModel::Mode::Collapsed);
            else if (e == "O")
                command.open(QString());
            else if (e == "C")
                command.close();
            else
                searchTasks.answerShown(e.mid(1));
        }
        QCOMPARE(tryTasks.opened(), tryDone);
        QCOMPARE(searchTasks.opened(), barOpened);
        QCOMPARE(searchTasks.answered(), answered);
        QCOMPARE(searchTasks.bothDone(), barOpened && answered);
        // The sum covers both objects: notch openings tick on tryTasks, bar openings and answers
        // on searchTasks.
        QCOMPARE(tryTicks.count() + searchTicks.count(), ticks);
    }

    void pointerFreezesOnceOpened()
    {
        NotchModel model{Defaults::shared()};
        OnboardingSession session(model, Defaults::shared());
        TryTasks tasks;
        tasks.setSession(&session);
        // The pointer starts as false, so one flip makes it true.
        tasks.flipPointer();
        QVERIFY(tasks.pointer());
        model.setMode(NotchModel::Mode::Expanded);
        // Once the notch has been opened the flip is ignored, and the pointer stays where it was.
        tasks.flipPointer();
        QVERIFY(tasks.pointer());
    }

    void typingRun_data()
    {
        QTest::addColumn<int>("beat");
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("entryMs");
        QTest::addColumn<QStringList>("rows");
        // The times in these rows fit 2700 ms plus 110 ms a character: 4 characters give 3140, 5
        // give 3250 and 10 give 3800.
        QTest::newRow("conv") << 0 << "conv" << 3140
                              << QStringList{"Convert image", "Convert video to MP4", "Convert audio"};
        QTest::newRow("a sum") << 1 << "15% of 240" << 3800 << QStringList{"36"};
        QTest::newRow("quick") << 2 << "quick" << 3250 << QStringList{"Quick Tools", "Pick a colour"};
    }
    void typingRun()
    {
        QFETCH(int, beat);
        QFETCH(QString, query);
        QFETCH(int, entryMs);
        QFETCH(QStringList, rows);
        MiniTyping bar;
        // The run begins with a pause before the first character, which belongs to the entry's
        // time though no step() returns it.
        int elapsed = MiniTyping::kStartMs;
        // Walk the run up to the entry under test, from its start.
        while (bar.beat() < beat)
            bar.step();
        QCOMPARE(bar.query(), query);
        QCOMPARE(bar.rowTitles(), rows);
        // The step that moves on to an entry clears the typed text without typing yet, so the
        // count below starts at one character.
        QVERIFY(bar.typed().isEmpty());
        int wait = 0;
        // Each step() types one character and returns the wait until the next step. The value
        // returned with the last character is the time the finished query stays up, and elapsed
        // includes it.
        for (qsizetype i = 1; i <= query.size(); ++i) {
            wait = bar.step();
            QCOMPARE(bar.typed(), query.left(i));
            // The caret shows while typing and hides the moment the last character lands.
            QCOMPARE(bar.complete(), i == query.size());
            elapsed += wait;
        }
        QCOMPARE(elapsed, entryMs);
        // One step after the finished query goes to the next entry with an empty field. beat()
        // simply grows, so after "quick" it is 3 and not 0.
        bar.step();
        QCOMPARE(bar.beat(), beat + 1);
        QVERIFY(bar.typed().isEmpty());
        QVERIFY(!bar.complete());
    }

    void noLoginItem()
    {
        // The cast gives the null pointer the port's type, so that the constructor taking a
        // LoginItemPort is the one called.
        LaunchAtLogin login(static_cast<LoginItemPort*>(nullptr));
        QVERIFY(!login.available());
        QVERIFY(!login.on());
    }
};

HALVANE_TEST_GUI_MAIN(TestOnboardingPages)
#include "tst_onboardingpages.moc"
