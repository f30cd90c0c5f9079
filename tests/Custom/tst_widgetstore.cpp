/*
 * Runs CustomWidgetStore against real widget folders and real shell scripts, from scanning and
 * scheduling to output, actions, toasts and example seeding. A test writes its folders with
 * widget(), builds a store, calls scan(), and then starts work through run(), perform() or tick().
 * Scripts run as separate processes, so settle() must come before results are read. Time comes
 * from fakeNow, which the tests move by hand. Most scripts change their answer through files in
 * their own folder, and such files also show afterwards what ran.
 */
#include "Settle.h"
#include "Custom/CommandRunner.h"
#include "Custom/CustomWidgetStore.h"
#include "Custom/Examples.h"
#include "Support/Defaults.h"
#include "Support/Settings/CustomWidgetSettings.h"
#include "Support/Paths.h"
#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

// moc reads only this declaration; the bodies below hold raw JSON strings.
class WidgetStoreTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before every test function and again before every data row, so no row
    // sees the folders of the one before.
    void init();
    void missingFolderGivesEmptyList();
    void scanOrderAndMembership();
    void unchangedFoldersKeepTheirObjects();
    void changedScriptRereadsTheManifest();
    void invalidManifestIsAPlaceholderNeverScheduled_data();
    void invalidManifestIsAPlaceholderNeverScheduled();
    void schedulerFollowsIntervals_data();
    void schedulerFollowsIntervals();
    void runAppliesOutputAndClearsDismissal();
    void failedRunShowsTheError();
    void sameOutputAppliesNothingNew();
    void actionReplies_data();
    void actionReplies();
    void oneActionAtATime();
    void toastIsCutAndClearedOnlyIfUnchanged();
    void examplesSeedOnceAndRun();
};

namespace {

// A fixed start in UTC, so neither the day of the run nor the time zone changes what is due.
QDateTime t0 = QDateTime(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC);
// Shared by all tests. A test that moves it needs no cleanup, because init() sets it back to t0.
QDateTime fakeNow = t0;
// Handed to each store as its clock. It reads fakeNow at the time of the call, so a change reaches
// stores that already exist.
QDateTime fakeClock() { return fakeNow; }

// Returns nothing because QVERIFY leaves the function with a bare return; the same holds for
// setModified() and settle().
void writeFile(const QString& path, const QByteArray& bytes, bool executable = false)
{
    // QFile creates a file but not its folders, so the path above it must be made first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    // Closed before the file is made executable and run: the bytes must be written out, and Linux
    // refuses to execute a file that is still open for writing.
    file.close();
    if (executable)
        file.setPermissions(QFile::Permissions(0x7700));
}

// Sets a chosen file time, so a test needn't wait for the clock to show a difference between two
// writes.
void setModified(const QString& path, const QDateTime& when)
{
    QFile file(path);
    // setFileTime() needs an open file, and ReadWrite opens it without emptying it as WriteOnly
    // would.
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(when, QFileDevice::FileModificationTime));
}

// Creates or overwrites a widget folder and returns its path. The extra bytes are pasted into the
// JSON object before its closing brace, so they must begin with a comma: ,"refresh":"5s" gives
// {"title":"w","entry":"run.sh","refresh":"5s"}. The name goes in unescaped, so it must hold no
// quotes or backslashes.
QString widget(const QString& name, const QByteArray& script, const QByteArray& extra = {})
{
    const QString dir = Paths::widgets() + QLatin1Char('/') + name;
    writeFile(dir + QStringLiteral("/widget.json"), R"({"title":")" + name.toUtf8() + R"(","entry":"run.sh")" + extra + "}");
    writeFile(dir + QStringLiteral("/run.sh"), "#!/bin/sh\n" + script, true);
    return dir;
}

// Waits up to ten seconds for both the run and the action to end. It keeps the event loop going
// meanwhile, without which the end of the script's process would never be noticed.
void settle(CustomWidget* w)
{
    QTRY_VERIFY_WITH_TIMEOUT(!w->running() && w->busyAction().isEmpty(), 10000);
}

} // namespace

void WidgetStoreTest::init()
{
    // Must happen before a test builds its store, which would otherwise find the folders of the
    // test before.
    QDir(Paths::root()).removeRecursively();
    fakeNow = t0;
    // Every secret reads as unset, so results don't depend on a keyring or on what the user has
    // stored in it.
    CommandRunner::setSecretLookup([](const QString&) { return std::nullopt; });
}

// init() has removed the folder, so the list is empty before and after the scan. With no change in
// membership there is no signal either.
void WidgetStoreTest::missingFolderGivesEmptyList()
{
    CustomWidgetStore store(Defaults::shared(), fakeClock);
    QSignalSpy changed(&store, &CustomWidgetStore::widgetsChanged);
    store.scan();
    QVERIFY(store.widgets().isEmpty());
    QCOMPARE(changed.count(), 0);
}

// Capitals sort before small letters, so "Zulu" precedes "beta"; an order that ignores case would
// turn them round. The hidden folder, the folder without a manifest and the plain file are left
// out.
void WidgetStoreTest::scanOrderAndMembership()
{
    widget(QStringLiteral("beta"), "echo b\n");
    widget(QStringLiteral("Zulu"), "echo z\n");
    widget(QStringLiteral(".hidden"), "echo h\n");
    QDir().mkpath(Paths::widgets() + QStringLiteral("/no-manifest"));
    writeFile(Paths::widgets() + QStringLiteral("/plain-file"), "x");
    CustomWidgetStore store(Defaults::shared(), fakeClock);
    store.scan();
    QStringList ids;
    for (auto* w : store.widgets())
        ids << w->id();
    QCOMPARE(ids, (QStringList{QStringLiteral("Zulu"), QStringLiteral("beta")}));
}

// Compares pointers, not contents: whoever holds a CustomWidget must still have a valid one after
// a rescan. The signal fires for the new folder "b" but not for the scan that found nothing new.
void WidgetStoreTest::unchangedFoldersKeepTheirObjects()
{
    widget(QStringLiteral("a"), "echo 1\n");
    CustomWidgetStore store(Defaults::shared(), fakeClock);
    store.scan();
    CustomWidget* first = store.widgets().first();
    QSignalSpy changed(&store, &CustomWidgetStore::widgetsChanged);
    store.scan();
    QCOMPARE(store.widgets().first(), first);
    QCOMPARE(changed.count(), 0);
    widget(QStringLiteral("b"), "echo 2\n");
    store.scan();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(store.widgets().first(), first);
}

// The time of the last run serves as a marker: it survives a scan that finds no change and is
// cleared when the manifest is read again.
void WidgetStoreTest::changedScriptRereadsTheManifest()
{
    const QString dir = widget(QStringLiteral("w"), "echo 1\n", R"(,"refresh":"5s")");
    // Ten minutes back by the real clock, so that any later write gets a different file time, even
    // where file times are coarse.
    const QDateTime old = QDateTime::currentDateTimeUtc().addSecs(-600);
    for (const char* name : {"/widget.json", "/run.sh"})
        setModified(dir + QLatin1String(name), old);
    CustomWidgetStore store(Defaults::shared(), fakeClock);
    store.scan();
    CustomWidget* w = store.widgets().first();
    w->setLastRun(t0);

    writeFile(dir + QStringLiteral("/.cache"), "hidden");
    store.scan();
    QCOMPARE(w->lastRun(), std::optional(t0)); // hidden entries don't count

    writeFile(dir + QStringLiteral("/widget.json"), R"({"title":"Renamed","entry":"run.sh"})");
    // Set explicitly to a minute after the old time, so the change is seen however fast the test
    // runs.
    setModified(dir + QStringLiteral("/widget.json"), old.addSecs(60));
    store.scan();
    // The new title is applied to the object that was already there, so views that hold it stay
    // connected.
    QCOMPARE(store.widgets().first(), w);
    QCOMPARE(w->title(), QStringLiteral("Renamed"));
    QCOMPARE(w->lastRun(), std::nullopt); // due at the next tick
}

// Covers two ways to fail: a timeout given as text where a number belongs, and a file beyond the
// size limit whose JSON would otherwise be fine.
void WidgetStoreTest::invalidManifestIsAPlaceholderNeverScheduled_data()
{
    QTest::addColumn<QByteArray>("manifest");
    QTest::addColumn<qint64>("size"); // grown sparse to this; 0: as written
    QTest::addColumn<QString>("why");
    QTest::newRow("a key of the wrong type") << QByteArray(R"({"title":"x","entry":"run.sh","timeout":"10"})") << qint64(0)
                                             << QStringLiteral("widget.json is invalid: ");
    // Never read: a manifest of a gigabyte would hold the notch for seconds and its memory.
    QTest::newRow("larger than 1 MB") << QByteArray(R"({"title":"x","entry":"run.sh"})") << (qint64(1) << 30)
                                      << QStringLiteral("widget.json is invalid: it is larger than 1 MB");
}

void WidgetStoreTest::invalidManifestIsAPlaceholderNeverScheduled()
{
    QFETCH(QByteArray, manifest);
    QFETCH(qint64, size);
    QFETCH(QString, why);
    const QString dir = Paths::widgets() + QStringLiteral("/broken");
    writeFile(dir + QStringLiteral("/widget.json"), manifest);
    // Growing the file this way leaves a hole after the JSON, so a file of 1 GB takes hardly any
    // disk space or time.
    if (size)
        QVERIFY(QFile::resize(dir + QStringLiteral("/widget.json"), size));
    // A working script that leaves a file behind, so a run that should not happen would be
    // noticed.
    writeFile(dir + QStringLiteral("/run.sh"), "#!/bin/sh\ntouch ran\n", true);
    CustomWidgetStore store(Defaults::shared(), fakeClock);
    store.scan();
    CustomWidget* w = store.widgets().first();
    // No title can be taken from a broken manifest, so the name of the folder stands in.
    QCOMPARE(w->title(), QStringLiteral("broken"));
    QCOMPARE(w->content().kind, WidgetContent::Kind::error);
    QVERIFY2(w->content().text.startsWith(why), qPrintable(w->content().text));
    // A year later any valid interval would have passed, so only the broken manifest can be what
    // holds the run back.
    store.tick(t0.addDays(365));
    QVERIFY(!w->running());
    QVERIFY(!QFile::exists(dir + QStringLiteral("/ran")));
}

// A missing refresh and an unreadable one both give 60 seconds, and 0.1s is raised to the least
// interval of 2.
void WidgetStoreTest::schedulerFollowsIntervals_data()
{
    QTest::addColumn<QByteArray>("extra");
    QTest::addColumn<int>("interval");
    QTest::newRow("5s") << QByteArray(R"(,"refresh":"5s")") << 5;
    QTest::newRow("absent") << QByteArray() << 60;
    QTest::newRow("unparsable") << QByteArray(R"(,"refresh":"1d")") << 60;
    QTest::newRow("floor") << QByteArray(R"(,"refresh":"0.1s")") << 2;
}

// Checks both sides of the limit. With 5s the first tick runs at once, as there was no run before;
// the tick at t0 + 4 does nothing and the one at t0 + 5 runs again.
void WidgetStoreTest::schedulerFollowsIntervals()
{
    QFETCH(QByteArray, extra);
    QFETCH(int, interval);
    widget(QStringLiteral("tick"), "echo 1\n", extra);
    CustomWidgetStore store(Defaults::shared(), fakeClock);
    store.scan();
    CustomWidget* w = store.widgets().first();
    store.tick(t0);
    QVERIFY(w->running());
    store.tick(t0); // no second run while one is under way
    settle(w);
    QCOMPARE(w->lastRun(), std::optional(t0));
    // The clock and the tick get the same time, as the store reads the one and is handed the
    // other.
    fakeNow = t0.addSecs(interval - 1);
    store.tick(fakeNow);
    QVERIFY(!w->running());
    fakeNow = t0.addSecs(interval);
    store.tick(fakeNow);
    QVERIFY(w->running());
    settle(w);
}

// A file named "off" switches the script from JSON with a live activity and an action to one plain
// word. So the same widget can go from live to not live without a changed script.
void WidgetStoreTest::runAppliesOutputAndClearsDismissal()
{
    const QString dir = widget(QStringLiteral("live"),
                               R"(if [ -f off ]; then echo plain; else echo '{"type":"stat","value":3,"liveActivity":{"right":"3 failing"},"actions":[{"id":"a"}]}'; fi
)");
    CustomWidgetStore store(Defaults::shared(), fakeClock);
    store.scan();
    CustomWidget* w = store.widgets().first();
    w->run();
    settle(w);
    QCOMPARE(w->content().text, QStringLiteral("3"));
    QVERIFY(w->live());
    QCOMPARE(w->actions().size(), 1);
    QCOMPARE(w->liveValue().text, QStringLiteral("3 failing"));

    w->setLiveDismissed(true);
    // The choice is kept in the settings under the widget's id, not only in the object.
    QVERIFY(Defaults::shared().get(Settings::dismissedLive).contains(QStringLiteral("live")));
    w->run();
    settle(w);
    QVERIFY(w->liveDismissed()); // an output with a live activity keeps the user's choice

    writeFile(dir + QStringLiteral("/off"), "");
    w->run();
    settle(w);
    QVERIFY(!w->live());
    // Once the activity is gone the dismissal goes too, in the object and in the settings, so a
    // later activity can show again.
    QVERIFY(!w->liveDismissed());
    QVERIFY(!Defaults::shared().get(Settings::dismissedLive).contains(QStringLiteral("live")));
    QVERIFY(w->actions().isEmpty());
}

void WidgetStoreTest::sameOutputAppliesNothingNew()
{
    // The script says whether its state folder is there: a refresh with the environment of the
    // runs before must still find it after the user removed it.
    widget(QStringLiteral("same"), R"(if [ -d "$BRASK_STATE_DIR" ]; then echo 3; else echo gone; fi
)");
    CustomWidgetStore store(Defaults::shared(), fakeClock);
    store.scan();
    CustomWidget* w = store.widgets().first();
    w->run();
    settle(w);
    QCOMPARE(w->content().text, QStringLiteral("3"));

    // The spies are attached after the first run, whose signals are expected and must not be
    // counted.
    QSignalSpy content(w, &CustomWidget::contentChanged);
    QSignalSpy live(w, &CustomWidget::liveChanged);
    QSignalSpy actions(w, &CustomWidget::actionsChanged);
    fakeNow = t0.addSecs(5);
    w->run();
    settle(w);
    // The time still moves on although nothing is signalled; otherwise the widget would stay due
    // and run at every tick.
    QCOMPARE(w->lastRun(), std::optional(fakeNow));
    QCOMPARE(content.size() + live.size() + actions.size(), 0);

    // What was set from elsewhere since is replaced by the same output again.
    w->setContent(WidgetContent::makeError(QStringLiteral("stale")));
    w->run();
    settle(w);
    QCOMPARE(w->content().text, QStringLiteral("3"));

    // The script prints "gone" if the folder isn't made again before it starts, so the 3 below
    // proves that it was.
    QVERIFY(QDir(Paths::widgetState() + QStringLiteral("/same")).removeRecursively());
    w->run();
    settle(w);
    QCOMPARE(w->content().text, QStringLiteral("3"));
}

// The lookup set in init() finds no API_KEY, so the message replaces what the script would have
// printed. The failed run is still stamped with a time, so the schedule counts on from it.
void WidgetStoreTest::failedRunShowsTheError()
{
    widget(QStringLiteral("secretive"), "echo never\n", R"(,"secrets":["API_KEY"])");
    CustomWidgetStore store(Defaults::shared(), fakeClock);
    store.scan();
    CustomWidget* w = store.widgets().first();
    w->run();
    settle(w);
    QCOMPARE(w->content(), WidgetContent::makeError(QStringLiteral("Secret API_KEY isn't set. Enter it where the widget asks for it, or run "
                                                                   "`brask secret set API_KEY` in a terminal.")));
    QVERIFY(!w->live());
    QCOMPARE(w->lastRun(), std::optional(t0));
}

// Unless told otherwise an action counts as ok, shows its title with ": done" and is followed by a
// refresh. Numbers work as truth values, so 0 is false and 1 is true. JSON that isn't an object
// counts like no output, and a failed script shows the last line of its error output.
void WidgetStoreTest::actionReplies_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("refreshed");
    QTest::newRow("toast, no refresh") << QByteArray(R"(echo '{"toast":"Merged #4","refresh":false}')") << QStringLiteral("Merged #4") << true << false;
    QTest::newRow("ok 0, refresh 1") << QByteArray(R"(echo '{"ok":0,"refresh":1}')") << QStringLiteral("Merge: done") << false << true;
    QTest::newRow("nothing printed") << QByteArray("true") << QStringLiteral("Merge: done") << true << true;
    QTest::newRow("array") << QByteArray("echo '[1]'") << QStringLiteral("Merge: done") << true << true;
    QTest::newRow("failure") << QByteArray("echo first >&2; echo 'merge refused' >&2; exit 1") << QStringLiteral("merge refused") << false << true;
}

// The script has two branches. With an action set it writes action and item to "clicked", gives
// the reply of the row and exits; without one it adds a line to "runs" and prints the list with
// the Merge button.
void WidgetStoreTest::actionReplies()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, toast);
    QFETCH(bool, ok);
    QFETCH(bool, refreshed);
    const QString dir = widget(QStringLiteral("act"), "if [ -n \"$BRASK_ACTION\" ]; then echo \"$BRASK_ACTION $BRASK_ITEM\" > clicked; " + reply + "; exit; fi\necho refreshed >> runs\necho '{\"type\":\"list\",\"items\":[{\"id\":\"7\",\"title\":\"PR\",\"actions\":[{\"id\":\"merge\",\"title\":\"Merge\"}]}]}'\n");
    CustomWidgetStore store(Defaults::shared(), fakeClock);
    store.scan();
    CustomWidget* w = store.widgets().first();
    w->run();
    settle(w);
    // The first run has written this file too. Removed here, it can only come back through a
    // refresh after the action.
    QFile::remove(dir + QStringLiteral("/runs"));
    w->perform(QStringLiteral("merge"), QStringLiteral("7"));
    // The key is item, bar, action, and it is set before perform() returns, so a view can show the
    // button as busy at once.
    QCOMPARE(w->busyAction(), QStringLiteral("7|merge"));
    settle(w);
    QTRY_VERIFY(w->toast());
    QCOMPARE(w->toast()->text, toast);
    QCOMPARE(w->toast()->ok, ok);
    // The toast can appear while the refresh is still under way, so wait again before looking for
    // "runs".
    settle(w);
    QCOMPARE(QFile::exists(dir + QStringLiteral("/runs")), refreshed);
    QFile clicked(dir + QStringLiteral("/clicked"));
    QVERIFY(clicked.open(QIODevice::ReadOnly));
    QCOMPARE(clicked.readAll(), QByteArray("merge 7\n"));
}

// The half second of sleep keeps the first click under way while the second one comes. The second
// is dropped, not queued, so "clicks" holds a single line. Without an item the key begins with the
// bar: "|go".
void WidgetStoreTest::oneActionAtATime()
{
    const QString dir = widget(QStringLiteral("busy"), "if [ -n \"$BRASK_ACTION\" ]; then echo x >> clicks; sleep 0.5; exit; fi\n"
                                                       "echo '{\"type\":\"stat\",\"value\":1,\"actions\":[{\"id\":\"go\"}]}'\n");
    CustomWidgetStore store(Defaults::shared(), fakeClock);
    store.scan();
    CustomWidget* w = store.widgets().first();
    w->run();
    settle(w);
    w->perform(QStringLiteral("go"));
    w->perform(QStringLiteral("go"));
    QCOMPARE(w->busyAction(), QStringLiteral("|go"));
    settle(w);
    QFile clicks(dir + QStringLiteral("/clicks"));
    QVERIFY(clicks.open(QIODevice::ReadOnly));
    QCOMPARE(clicks.readAll(), QByteArray("x\n"));
}

// The script sends the item's id back as its toast, so the test picks the text by picking the
// item: 200 letters for the cut to 120, and "a" for the second toast.
void WidgetStoreTest::toastIsCutAndClearedOnlyIfUnchanged()
{
    widget(QStringLiteral("toast"), "if [ -n \"$BRASK_ACTION\" ]; then printf '{\"toast\":\"%s\",\"refresh\":false}' \"$BRASK_ITEM\"; exit; fi\n"
                                    "echo '{\"type\":\"list\",\"items\":[{\"id\":\"a\",\"title\":\"A\",\"actions\":[{\"id\":\"t\"}]},"
                                    "{\"id\":\""
               + QByteArray(200, 'b') + "\",\"title\":\"B\",\"actions\":[{\"id\":\"t\"}]}]}'\n");
    CustomWidgetStore store(Defaults::shared(), fakeClock);
    store.scan();
    CustomWidget* w = store.widgets().first();
    w->run();
    settle(w);
    // Must equal the long id in the script's list, which is built with the same count of 200.
    w->perform(QStringLiteral("t"), QString(200, u'b'));
    settle(w);
    QCOMPARE(w->toast()->text, QString(120, u'b'));
    // Read just after the first toast's timer has fired: the second toast keeps its own time.
    const auto afterFirst = Settle::atTimer<QString>(CustomWidget::ToastMs, [&] { return w->toast() ? w->toast()->text : QString(); });
    // Starts while the first toast is still showing, so the timer of the first one fires during
    // the life of the second.
    w->perform(QStringLiteral("t"), QStringLiteral("a"));
    settle(w);
    QCOMPARE(w->toast()->text, QStringLiteral("a"));
    QTRY_VERIFY_WITH_TIMEOUT(afterFirst->has_value(), CustomWidget::ToastMs + Settle::limitMs);
    // Had the first timer cleared whatever was there, this would be an empty text. One star
    // reaches the optional, the other its value.
    QCOMPARE(**afterFirst, QStringLiteral("a"));
    // The second toast must still go away, by its own timer.
    QTRY_VERIFY_WITH_TIMEOUT(!w->toast(), CustomWidget::ToastMs + Settle::limitMs);
}

// The folder "uptime" already exists with a file of the user's, so seeding leaves it alone. Having
// no manifest it isn't a widget either, which leaves memory-pressure as the only one in the list.
void WidgetStoreTest::examplesSeedOnceAndRun()
{
    writeFile(Paths::widgets() + QStringLiteral("/uptime/mine.txt"), "user's own");
    CustomWidgetStore store(Defaults::shared(), fakeClock);
    // Unlike scan(), which the other tests call, start() also seeds the examples.
    store.start();
    QVERIFY(Defaults::shared().get(Settings::seededExampleWidgets));
    QVERIFY(!QFile::exists(Paths::widgets() + QStringLiteral("/uptime/widget.json"))); // untouched
    QCOMPARE(store.widgets().size(), 1);
    CustomWidget* memory = store.widgets().first();
    QCOMPARE(memory->id(), QStringLiteral("memory-pressure"));
    QCOMPARE(memory->refresh(), QStringLiteral("5s"));
    // Runs the example's real script on this machine, so only the kind and the label are compared,
    // not the value.
    memory->run();
    settle(memory);
    QCOMPARE(memory->content().kind, WidgetContent::Kind::progress);
    QCOMPARE(memory->content().label, std::optional<QString>(QStringLiteral("Memory pressure")));

    QDir(Paths::widgets()).removeRecursively();
    // The flag in the settings decides, not the folders, so examples the user has deleted don't
    // return.
    Examples::seedIfNeeded(Defaults::shared()); // seeded once per user, even with the folders gone
    QVERIFY(!QFile::exists(Paths::widgets() + QStringLiteral("/memory-pressure")));
}

HALVANE_TEST_MAIN(WidgetStoreTest)
#include "tst_widgetstore.moc"
