/*
 * Drives the focus timer's store through countdowns, breaks, stopwatch runs, scripts and
 * background noise, and checks the noise generator's arithmetic. Most tests build a new store over
 * a settings file, a fake system and a fake sound output, all handed in by reference, then act on
 * the store and read back what the fakes recorded. Time moves only when a test moves the fake
 * clock, and a test then calls tick or another store method to make the store look at it. One test
 * uses the real system instead, to see a script file actually run.
 */
#include "Settle.h"
#include "TestHome.h"

#include "Support/Defaults.h"
#include "Support/Paths.h"
#include "Support/Settings/FocusSettings.h"
#include "Widgets/FocusStore.h"
#include "Widgets/NoiseGenerator.h"
#include "Widgets/NoiseOutput.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

namespace {

// Stands in for the clock, the scripts and the chime. Script names are kept in the order they ran,
// so a test can compare the whole history and catch an extra run as well as a missing one.
class FakeSystem final : public FocusSystem {
public:
    QDateTime clock = QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);
    QStringList ran;
    QStringList names;
    int chimes = 0;

    QDateTime now() const override { return clock; }
    QStringList scripts() const override { return names; }
    void runScript(const QString& name) override { ran << name; }
    void chime() override { ++chimes; }
    // Keeps milliseconds, since the rounding tests depend on fractions of a second such as 1.3.
    void pass(double seconds) { clock = clock.addMSecs(qint64(seconds * 1000)); }
};

// Records what the store asks of the sound output. A start is counted even when it is told to
// fail, which lets a test tell a retry from no attempt at all.
class FakeOutput final : public NoiseOutput {
public:
    bool playing = false;
    bool failStart = false;
    int kind = 0;
    // Outside the range of real volumes, so a store that never set the volume would be noticed.
    float volume = -1;
    int starts = 0;

    void setKind(int k) override { kind = k; }
    void start() override
    {
        ++starts;
        playing = !failStart;
    }
    void pause() override { playing = false; }
    bool isRunning() const override { return playing; }
    void setVolume(float v) override { volume = v; }
};

} // namespace

class TestFocusTimer final : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<Defaults> m_defaults;
    FakeSystem m_system;
    FakeOutput m_output;
    // Declared last so that it is destroyed first, while the settings, system and output it was
    // given still exist.
    std::unique_ptr<FocusStore> m_store;

    // Gives each test a store with nothing left over from the one before. The old store goes
    // first, then its settings, and only then the file, so anything written up to their end is
    // removed too. Stored values are put in before the new store is built, because it reads them
    // as it starts. The returned reference is good until the next call.
    FocusStore& fresh(const QVariantMap& stored = {})
    {
        m_store.reset();
        m_defaults.reset();
        QFile::remove(m_dir.filePath("settings.json"));
        m_defaults = std::make_unique<Defaults>(m_dir.filePath("settings.json"));
        for (auto it = stored.begin(); it != stored.end(); ++it)
            m_defaults->setValue(it.key(), it.value());
        // The fakes are reset in place, so names or failures a test wants must be set after this
        // call, not before.
        m_system = FakeSystem();
        m_output = FakeOutput();
        m_store = std::make_unique<FocusStore>(*m_defaults, m_system, m_output);
        return *m_store;
    }

private slots:
    void storedSettings_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("sound");
        QTest::addColumn<FocusStore::Mode>("expectedMode");
        QTest::addColumn<FocusStore::Sound>("expectedSound");
        QTest::newRow("the words restore") << "stopwatch"
                                           << "Pink noise" << FocusStore::Mode::Stopwatch
                                           << FocusStore::Sound::Pink;
        // Stored words must match exactly; anything else falls back to the timer with the sound
        // off.
        QTest::newRow("case names and other cases don't")
            << "Stopwatch"
            << "pink" << FocusStore::Mode::Timer << FocusStore::Sound::Off;
        QTest::newRow("brown") << "timer"
                               << "Brown noise" << FocusStore::Mode::Timer << FocusStore::Sound::Brown;
    }

    void storedSettings()
    {
        QFETCH(QString, mode);
        QFETCH(QString, sound);
        FocusStore& store = fresh({{Settings::focusMode.key.toString(), mode}, {Settings::focusSound.key.toString(), sound}});
        QTEST(store.mode(), "expectedMode");
        QTEST(store.sound(), "expectedSound");
        // The default focus length, 25 × 60 seconds.
        QCOMPARE(store.remaining(), 1500);
        QCOMPARE(m_output.volume, 0.4f);
    }

    void handlersRunOnEveryAssignment()
    {
        FocusStore& store = fresh();
        // Assigning the mode already held still resets a started countdown.
        store.start();
        m_system.pass(100);
        // Without the reset this would still be running with 1400 seconds left.
        store.setMode(FocusStore::Mode::Timer);
        QVERIFY(!store.running());
        QCOMPARE(store.remaining(), 1500);
        // Read by its literal key, so the name and the word used in the settings file are both
        // pinned.
        QCOMPARE(m_defaults->value(QStringLiteral("focusMode")), QVariant(QStringLiteral("timer")));

        // The same length while paused in a focus phase rewinds it.
        store.start();
        m_system.pass(60);
        store.pause();
        QCOMPARE(store.remaining(), 1440);
        // 25 is the length already set, yet the paused 1440 goes back to 1500.
        store.setFocusMinutes(25);
        QCOMPARE(store.remaining(), 1500);

        // While running a length change only changes the total.
        store.start();
        store.setFocusMinutes(50);
        QCOMPARE(store.total(), 3000);
        // The end of the running countdown stays where it was, although the total is now 50 × 60.
        QCOMPARE(store.remaining(), 1500);

        store.setSound(FocusStore::Sound::White);
        QCOMPARE(m_defaults->get(Settings::focusSound), QStringLiteral("White noise"));
        store.setVolume(0.7);
        QCOMPARE(m_output.volume, 0.7f);
        QCOMPARE(m_defaults->get(Settings::focusVolume), 0.7);
    }

    void countersComeFromTheWallClock()
    {
        FocusStore& store = fresh();
        store.start();
        // Leaves 10.2 seconds, and the countdown rounds up to 11, so it shows zero only when the
        // time is really over.
        m_system.pass(1500 - 10.2);
        store.tick();
        QCOMPARE(store.remaining(), 11);
        store.pause();
        QCOMPARE(store.remaining(), 11);
        m_system.pass(30); // paused time doesn't count
        store.start(); // from the frozen 11
        // Pausing froze the shown 11, not the 10.2 behind it: 11 − 1.3 is 9.7, shown as 10. Going
        // on from 10.2 would leave 8.9 and show 9.
        m_system.pass(1.3);
        store.tick();
        QCOMPARE(store.remaining(), 10);

        store.setMode(FocusStore::Mode::Stopwatch);
        store.start();
        // The stopwatch rounds down instead, so a second shows only once it has fully passed.
        m_system.pass(3599.9);
        store.tick();
        QCOMPARE(store.elapsed(), 3599);
        store.pause();
        QCOMPARE(store.elapsed(), 3599);
        store.start();
        m_system.pass(1);
        // No tick comes before this, so pausing itself has to read the clock.
        store.pause();
        QCOMPARE(store.elapsed(), 3600);
        QCOMPARE(store.progress(), 0.0);
        store.addFive(); // nothing in stopwatch mode
        QCOMPARE(store.bonus(), 0);
    }

    void theLongBreakFollowsEveryFourth_data()
    {
        QTest::addColumn<int>("completions");
        QTest::addColumn<int>("breakSeconds");
        // Breaks after the fourth and eighth focus phases last 900 seconds, the rest 300.
        for (int n = 1; n <= 8; ++n)
            QTest::addRow("%d", n) << n << (n % 4 == 0 ? 900 : 300);
    }

    void theLongBreakFollowsEveryFourth()
    {
        QFETCH(int, completions);
        FocusStore& store = fresh();
        // Two advances make a round, from focus to break and back. For 4 completions the loop
        // makes three rounds, and the single advance after it enters the fourth break.
        for (int i = 1; i < completions; ++i) {
            store.advance();
            store.advance();
        }
        store.advance();
        QCOMPARE(store.completed(), completions);
        QCOMPARE(store.phase(), FocusStore::Phase::Rest);
        QTEST(store.remaining(), "breakSeconds");
        QTEST(store.total(), "breakSeconds");
    }

    void scriptsRunOncePerSession()
    {
        FocusStore& store = fresh({{Settings::focusStartShortcut.key.toString(), "begin"}, {Settings::focusEndShortcut.key.toString(), "end"}});

        // Skipping a focus phase never started counts it, but runs nothing.
        store.pause();
        store.advance();
        QCOMPARE(store.completed(), 1);
        QCOMPARE(m_system.ran, QStringList());
        store.start(); // a break runs no script
        QCOMPARE(m_system.ran, QStringList());
        store.pause();
        // Leaves the break for a new focus phase. Only focus phases are counted, so the count is
        // still 1 here and reaches 2 when the next countdown ends.
        store.advance();

        store.start();
        store.pause();
        store.start(); // resuming isn't a new session
        QCOMPARE(m_system.ran, QStringList({"begin"}));
        // The clock stood still through the pause and resume above, so the full 1500 seconds are
        // still to run.
        m_system.pass(1500);
        store.tick(); // the countdown ends: chime, break ready, end script once
        QCOMPARE(m_system.chimes, 1);
        QVERIFY(!store.running());
        QCOMPARE(store.phase(), FocusStore::Phase::Rest);
        QCOMPARE(store.completed(), 2);
        QCOMPARE(m_system.ran, QStringList({"begin", "end"}));
        store.reset(); // a break's reset runs nothing
        store.advance();
        QCOMPARE(m_system.ran.size(), 2);

        // Reset and a mode change of a started session each end it once.
        store.start();
        store.reset();
        // The first reset already ended the session, so this one finds none to end and adds no
        // second "end".
        store.reset();
        QCOMPARE(m_system.ran, QStringList({"begin", "end", "begin", "end"}));
        store.start();
        store.setMode(FocusStore::Mode::Stopwatch);
        QCOMPARE(m_system.ran, QStringList({"begin", "end", "begin", "end", "begin", "end"}));
        store.setMode(FocusStore::Mode::Timer);
        QCOMPARE(m_system.ran.size(), 6);

        // An empty name means no script, so this start leaves the count at 6.
        store.setStartShortcut(QString());
        store.start();
        QCOMPARE(m_system.ran.size(), 6);
    }

    void addFive()
    {
        FocusStore& store = fresh();
        store.start();
        // 25 minutes less 13 leaves 12; five more make 17, and the total grows from 1500 to 1800.
        m_system.pass(13 * 60);
        store.pause();
        QCOMPARE(store.remaining(), 12 * 60);
        store.addFive();
        QCOMPARE(store.remaining(), 17 * 60);
        QCOMPARE(store.bonus(), 5);
        QCOMPARE(store.total(), 1800);

        store.start();
        store.addFive(); // running: the end moves too
        // The 17 minutes became 22 while running, and one passes. Had only the shown number moved,
        // the tick would bring it back to 16.
        m_system.pass(60);
        store.tick();
        QCOMPARE(store.remaining(), 21 * 60);

        // A fresh break grows beyond its total: progress goes below zero until the break ends.
        store.pause();
        store.advance();
        QCOMPARE(store.bonus(), 0);
        QCOMPARE(store.remaining(), 300);
        store.addFive();
        QCOMPARE(store.remaining(), 600);
        // Progress is measured against the break's own 300 seconds: 1 − 600 / 300 is −1.
        QCOMPARE(store.progress(), -1.0);
        store.advance();
        QCOMPARE(store.bonus(), 0);
    }

    void sleepPauses()
    {
        FocusStore& store = fresh();
        store.start();
        m_system.pass(5);
        store.systemWillSleep();
        QVERIFY(!store.running());
        QCOMPARE(store.remaining(), 1495);
        // Ten minutes asleep must not count; a countdown still running would show 895.
        m_system.pass(600);
        store.tick();
        QCOMPARE(store.remaining(), 1495);
    }

    void noiseOnlyWhileRunningInFocus()
    {
        FocusStore& store = fresh({{Settings::focusSound.key.toString(), "Pink noise"}});
        QVERIFY(!m_output.playing);
        store.start();
        QVERIFY(m_output.playing);
        QCOMPARE(m_output.kind, int(NoiseGenerator::pink));
        // A change of sound has to reach the output without a pause and a new start.
        store.setSound(FocusStore::Sound::Brown); // at once, while playing
        QCOMPARE(m_output.kind, int(NoiseGenerator::brown));
        store.pause();
        QVERIFY(!m_output.playing);
        store.start();
        m_system.pass(1500);
        store.tick();
        QVERIFY(!m_output.playing);
        store.start(); // the break is silent
        QVERIFY(!m_output.playing);
        // Back to a focus phase, so that the silence checked next comes from the sound being off
        // and not from the break.
        store.pause();
        store.advance();
        store.setSound(FocusStore::Sound::Off);
        store.start();
        QVERIFY(!m_output.playing);
        store.pause();

        // A failed start is retried on the next start.
        store.setSound(FocusStore::Sound::White);
        m_output.failStart = true;
        store.start();
        QVERIFY(!m_output.playing);
        store.pause();
        m_output.failStart = false;
        // Taken after the failed attempt, so the one start added below is the retry. A store that
        // merely remembered having asked for sound would skip it.
        const int before = m_output.starts;
        store.start();
        QCOMPARE(m_output.starts, before + 1);
        QVERIFY(m_output.playing);
    }

    void shortcutsLoadInTheBackground()
    {
        FocusStore& store = fresh();
        // The list arrives by signal some time after the call, so the test waits for that before
        // reading it.
        m_system.names = {"a", "b"};
        QSignalSpy spy(&store, &FocusStore::shortcutsChanged);
        store.loadShortcuts();
        QVERIFY(spy.wait());
        QCOMPARE(store.shortcuts(), QStringList({"a", "b"}));
    }

    // The real system: a script chosen for the start, in the user's scripts folder, runs when
    // the timer starts, once; the list shows it.
    void aRealScriptRunsWhenTheTimerStarts()
    {
        QVERIFY(QDir().mkpath(Paths::shortcuts()));
        const QString marker = m_dir.filePath("started");
        QFile script(Paths::shortcuts() + "/Do Not Disturb");
        QVERIFY(script.open(QIODevice::WriteOnly));
        // Appending adds a line per run, so the file's exact content at the end tells how many
        // times the script ran.
        script.write("#!/bin/sh\necho ran >> '" + marker.toUtf8() + "'\n");
        script.close();
        // A file written this way isn't executable by itself, and the system runs a script
        // directly only if it is.
        QVERIFY(script.setPermissions(script.permissions() | QFileDevice::ExeOwner));

        // A settings file of its own keeps this store apart from the one the other tests share.
        Defaults defaults(m_dir.filePath("real.json"));
        FocusSystem system;
        FakeOutput output;
        FocusStore store(defaults, system, output);
        QSignalSpy listed(&store, &FocusStore::shortcutsChanged);
        store.loadShortcuts();
        QVERIFY(listed.wait());
        QCOMPARE(store.shortcuts(), QStringList({"Do Not Disturb"}));
        store.setStartShortcut(QStringLiteral("Do Not Disturb"));
        store.start();
        // The script is a separate process, so its file turns up some time after the start. The
        // shell creates it before echo writes, so the wait further down also gives the text time
        // to arrive.
        QTRY_VERIFY(QFile::exists(marker));
        store.pause();
        store.start(); // resuming runs nothing
        store.pause();
        Settle::nothingFollows(300); // what must not come: the shortcut run again
        QFile ran(marker);
        QVERIFY(ran.open(QIODevice::ReadOnly));
        QCOMPARE(ran.readAll(), QByteArray("ran\n"));
    }

    void clockText_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0 << "00:00";
        QTest::newRow("just under an hour") << 3599 << "59:59";
        QTest::newRow("an hour") << 3600 << "1:00:00";
        // 7265 is two hours, one minute and five seconds. The hour appears only from 3600 on and
        // isn't padded, while minutes and seconds keep two digits.
        QTest::newRow("hours") << 7265 << "2:01:05";
    }

    void clockText()
    {
        QFETCH(int, seconds);
        QTEST(FocusStore::clockText(seconds), "text");
    }

    void dots_data()
    {
        QTest::addColumn<int>("completed");
        QTest::addColumn<int>("lit");
        QTest::newRow("none") << 0 << 0;
        QTest::newRow("three") << 3 << 3;
        QTest::newRow("four: all stay lit") << 4 << 4;
        // The fourth dot stays lit through the long break, and the next completion starts again
        // from one, as (5 − 1) % 4 + 1 gives.
        QTest::newRow("five: a new round") << 5 << 1;
        QTest::newRow("eight") << 8 << 4;
    }

    void dots()
    {
        QFETCH(int, completed);
        int lit = 0;
        for (int i = 0; i < 4; ++i)
            lit += FocusStore::dotLit(i, completed) ? 1 : 0;
        QTEST(lit, "lit");
    }

    void generator()
    {
        // Pink by hand for the draws 1, -0.5, 0.25 from zero memories.
        NoiseGenerator pink(1);
        pink.setKind(NoiseGenerator::pink);
        double b[7] = {};
        for (double w : {1.0, -0.5, 0.25}) {
            b[0] = 0.99886 * b[0] + 0.0555179 * w;
            b[1] = 0.99332 * b[1] + 0.0750759 * w;
            b[2] = 0.969 * b[2] + 0.153852 * w;
            b[3] = 0.8665 * b[3] + 0.3104856 * w;
            b[4] = 0.55 * b[4] + 0.5329522 * w;
            b[5] = -0.7616 * b[5] - 0.016898 * w;
            const double expected = (b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + b[6] + 0.5362 * w) * 0.06;
            // Set after the sum, so each draw reaches this term one step late and the first sum
            // has 0 for it. For the draw of 1 the terms add up to 1.6471856, and × 0.06 gives
            // about 0.09883. Moving this line up would change every expected value.
            b[6] = 0.115926 * w;
            // Each call moves the generator's own memories on, so it must be made exactly once per
            // draw to keep in step with the array.
            QCOMPARE(pink.step(w), expected);
        }

        // Seeded runs: white stays within its gain, brown within its bound, draws cover [-1, 1].
        NoiseGenerator white(42), brown(42), draws(7);
        white.setKind(NoiseGenerator::white);
        brown.setKind(NoiseGenerator::brown);
        // Room for 48000 frames of two interleaved samples, left then right; the counts passed to
        // fill must match this size.
        float frames[2 * 48000];
        white.fill(frames, 48000, 2);
        double lowest = 0, highest = 0;
        for (int i = 0; i < 48000; ++i) {
            QVERIFY(std::abs(frames[2 * i]) <= 0.25f);
            // Both channels carry the same sample.
            QCOMPARE(frames[2 * i + 1], frames[2 * i]);
        }
        brown.fill(frames, 48000, 2);
        for (float s : frames)
            QVERIFY(std::abs(s) <= 2.8f); // the leaky integrator never leaves [-1, 1]
        for (int i = 0; i < 100000; ++i) {
            const double w = draws.uniform();
            QVERIFY(w >= -1.0 && w <= 1.0);
            lowest = std::min(lowest, w);
            highest = std::max(highest, w);
        }
        // Shows that the draws nearly reach both ends. With 100000 of them a miss is all but
        // impossible, and the fixed seed gives the same draws on each run.
        QVERIFY(lowest < -0.999 && highest > 0.999);
        // Two generators with the same seed agree; a fresh seed differs.
        NoiseGenerator again(7), other(NoiseGenerator::freshSeed());
        // New generators are needed because the earlier one with seed 7 has already moved on; what
        // is compared is the first draw of each.
        NoiseGenerator seven(7);
        QCOMPARE(again.uniform(), seven.uniform());
        QVERIFY(other.uniform() != NoiseGenerator(7).uniform());
    }
};

HALVANE_TEST_MAIN(TestFocusTimer)
#include "tst_focustimer.moc"
