/*
 * Tests both ends of the event spool: the built tool writes an event file, and the app's own
 * stores, living in this process, read it. Some tests connect an `AgentStore` to a push or
 * reminders store and watch the effect; others start no store and inspect the file left in the
 * spool. For reminders there is also a way back, a result file matched to the request by its id.
 * `init` empties the spool, removes the last result and pretends the app is running, and tests
 * that need it stopped say so themselves.
 */
#include "TestHome.h"

#include "Agents/AgentStore.h"
#include "Support/Fmt.h"
#include "RunningAppFixture.h"
#include "Widgets/PushStore.h"
#include "Widgets/RemindRequest.h"
#include "Widgets/RemindersStore.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace RunningAppFixture;

namespace {

// JSON written with single quotes, for readable tables: {'a':'b'} is {"a":"b"}.
QByteArray json(const char* text) { return QByteArray(text).replace('\'', '"'); }

} // namespace

// `brask push` and `brask remind` against the app's own stores in this process: the tool drops
// an event, the agent store reads the spool and routes it, the push store shows the message and
// the reminders store answers through the result file.
class EventCommandsTest : public QObject {
    Q_OBJECT

    static QJsonObject onlyEvent()
    {
        // Anything but exactly one readable event gives an empty object, whose keys and values
        // then fail the caller's comparisons. A second, unexpected event is caught this way too.
        const QStringList names = spool();
        if (names.size() != 1)
            return {};
        QFile file(Paths::events() + QLatin1Char('/') + names.first());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }

private slots:
    void init()
    {
        // Events left by an earlier test would otherwise be read by this one's store or be counted
        // by `onlyEvent`.
        QDir(Paths::events()).removeRecursively();
        QFile::remove(RemindRequest::resultPath());
        pretendRunning();
    }

    void pushReachesThePushStore()
    {
        // Declared before the agent store and so destroyed after it: the lambda holds a reference
        // to it, which must stay valid for as long as the signal can fire.
        PushStore pushes;
        AgentStore agents;
        QObject::connect(&agents, &AgentStore::pushReceived, [&](const QJsonObject& payload, const QDateTime& at) { pushes.apply(payload, at); });
        agents.start();

        // Lower bound for the push's date; the comparison further down allows it one millisecond
        // less.
        const QDateTime before = QDateTime::currentDateTimeUtc();
        const Run run = brask({"push", "--id", "build", "--text", "Deploying", "--status", "running", "--ttl", "1.5m",
                               "--icon", "hammer.fill", "--title", ""});
        QCOMPARE(run.err, QString());
        QCOMPARE(run.out, QString());
        QCOMPARE(run.status, 0);
        // The spool is read from the event loop, not during the call, so the test keeps the loop
        // running until the push appears or the time is up.
        QTRY_COMPARE(pushes.pushes().size(), 1);
        const Push push = pushes.pushes().first();
        QCOMPARE(push.id, QStringLiteral("build"));
        QCOMPARE(push.text, QStringLiteral("Deploying"));
        QCOMPARE(push.statusText(), QStringLiteral("running"));
        QCOMPARE(push.icon, QStringLiteral("hammer.fill"));
        QCOMPARE(push.title, QString()); // an empty title is passed on as given
        // Dated by the event's file name, which the tool stamps when it writes it.
        QVERIFY(push.date >= before.addMSecs(-1) && push.date <= QDateTime::currentDateTimeUtc());
        // 1.5 minutes are 1.5 × 60 × 1000 = 90000 ms, counted from the push's own date and not
        // from when the app read it.
        QCOMPARE(push.date.msecsTo(*push.expires), 90000);
        // The app takes an event file away once it has read it, so it isn't applied again.
        QVERIFY(spool().isEmpty());

        // The same id ties the clearing to the push shown before.
        QCOMPARE(brask({"push", "--id", "build", "--clear"}).status, 0);
        QTRY_VERIFY(pushes.pushes().isEmpty());
    }

    // What the tool writes, read straight from the spool (no app picks it up here).
    void pushPayloads_data()
    {
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QByteArray>("payload");
        QTest::newRow("clear only") << QStringList{"--id", "build", "--clear"} << json("{'clear':true,'id':'build'}");
        // Clearing leaves the text out of the payload even when one is given.
        QTest::newRow("clear=true") << QStringList{"--clear=true", "--id", "b", "--text", "x"}
                                    << json("{'clear':true,'id':'b'}");
        // Two seconds is the shortest time to live that is written: 1s is raised to 2.
        QTest::newRow("ttl floor") << QStringList{"--id", "a", "--text", "x", "--ttl", "1s"}
                                   << json("{'id':'a','text':'x','ttl':2}");
        // A number without a unit counts as seconds.
        QTest::newRow("ttl seconds") << QStringList{"--id", "a", "--text", "x", "--ttl", "90"}
                                     << json("{'id':'a','text':'x','ttl':90}");
        // -5 is accepted as the option's value and then raised to the floor of 2, not refused.
        QTest::newRow("ttl negative") << QStringList{"--id", "a", "--text", "x", "--ttl", "-5"}
                                      << json("{'id':'a','text':'x','ttl':2}");
        // An empty status is passed on as given, whereas an empty text is refused in the table
        // below.
        QTest::newRow("empty status kept") << QStringList{"--id", "a", "--text", "x", "--status", ""}
                                           << json("{'id':'a','status':'','text':'x'}");
    }
    void pushPayloads()
    {
        QFETCH(QStringList, words);
        QFETCH(QByteArray, payload);
        const Run run = brask(QStringList{"push"} + words);
        QCOMPARE(run.err, QString());
        QCOMPARE(run.status, 0);
        const QJsonObject event = onlyEvent();
        // Qt returns the keys sorted, so this list is alphabetical whatever order the tool wrote
        // them in.
        QCOMPARE(event.keys(), (QStringList{"agent", "payload"}));
        QCOMPARE(event.value("agent").toString(), QStringLiteral("push"));
        QCOMPARE(event.value("payload").toObject(), QJsonDocument::fromJson(payload).object());
        const QString name = spool().first();
        // The leading number always has sixteen digits, so sorting the names as text also sorts
        // them by that number.
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d{16}-\\d+\\.json$")).match(name).hasMatch(), qPrintable(name));
    }

    void pushRefusals_data()
    {
        QTest::addColumn<bool>("running");
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("err");
        const QString usage = "Usage: brask push --id ID --text \"…\" [--icon sym] [--status s] [--ttl 10m] | --clear";
        QTest::newRow("no id") << true << QStringList{"--text", "x"} << 2 << usage;
        QTest::newRow("empty id") << true << QStringList{"--id", "", "--text", "x"} << 2 << usage;
        // The words lack a text as well, yet the message is about the app. Together with the rows
        // above this fixes the order: the id first, then whether the app runs, then the text.
        QTest::newRow("stopped, before the text check")
            << false << QStringList{"--id", "build"} << 1 << "Halvane isn't running, so there's nothing to show it.";
        QTest::newRow("no text") << true << QStringList{"--id", "a"} << 2 << "--text is required (or --clear).";
        QTest::newRow("empty text") << true << QStringList{"--id", "a", "--text", ""} << 2
                                    << "--text is required (or --clear).";
        // `--clear now` takes `now` as its value, so it isn't a set flag and the command counts as
        // a push without text.
        QTest::newRow("--clear takes a value") << true << QStringList{"--clear", "now", "--id", "x"} << 2
                                               << "--text is required (or --clear).";
        QTest::newRow("unknown icon") << true << QStringList{"--id", "a", "--text", "x", "--icon", "no.such.symbol"} << 2
                                      << "--icon \"no.such.symbol\" isn't an SF Symbol.";
        QTest::newRow("the views' own file icon") << true << QStringList{"--id", "a", "--text", "x", "--icon", "_file"} << 2
                                                  << "--icon \"_file\" isn't an SF Symbol.";
        // Seconds, minutes and hours are the units on offer; a day isn't one of them.
        QTest::newRow("day unit") << true << QStringList{"--id", "a", "--text", "x", "--ttl", "2d"} << 2
                                  << "--ttl: use e.g. 10s, 5m, 1h";
        // `inf` is a word that number parsers commonly accept, so it is tested apart from plain
        // nonsense.
        QTest::newRow("infinite ttl") << true << QStringList{"--id", "a", "--text", "x", "--ttl", "inf"} << 2
                                      << "--ttl: use e.g. 10s, 5m, 1h";
    }
    void pushRefusals()
    {
        QFETCH(bool, running);
        QFETCH(QStringList, words);
        QFETCH(int, status);
        QFETCH(QString, err);
        // `init` has already made the app look running, so only the other case needs a call.
        if (!running)
            pretendStopped();
        const Run run = brask(QStringList{"push"} + words);
        QCOMPARE(run.err, "brask: " + err + "\n");
        QCOMPARE(run.status, status);
        QVERIFY(spool().isEmpty()); // nothing is written before every check has passed
    }

    // A run killed between writing its event and renaming it leaves a hidden temporary, which the
    // app never reads; the next event takes away those older than any live run's.
    void leftTemporariesGo()
    {
        // `init` removed the folder together with the old events.
        QVERIFY(QDir().mkpath(Paths::events()));
        // The first two names follow the tool's own pattern and differ by one in their stamp; the
        // third only shares the dot and the ending. Below, the first and the third are made an
        // hour old. So the first must go for its age, the second stays for being new, and the
        // third stays for its name despite its age.
        const QString left = Paths::events() + "/.1700000000000000-4242.tmp";
        const QString fresh = Paths::events() + "/.1700000000000001-4243.tmp";
        const QString other = Paths::events() + "/.someone-else.tmp";
        for (const QString& path : {left, fresh, other})
            QVERIFY(AtomicFile::write(path, "{\"agent\":"));
        for (const QString& path : {left, other}) {
            QFile file(path);
            // Qt can set a file's time only while the file is open.
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
        }
        // The clean-up has no command of its own; an ordinary push sets it off.
        QCOMPARE(brask({"push", "--id", "x", "--text", "t"}).status, 0);
        QVERIFY(!QFile::exists(left));
        QVERIFY(QFile::exists(fresh)); // a live run's
        QVERIFY(QFile::exists(other)); // not this tool's
        for (const QString& path : {fresh, other})
            QFile::remove(path);
    }

    void remindAnswersThroughTheResultFile()
    {
        QTemporaryDir calendars;
        // Each folder under the root is one list, and its `displayname` file holds the name to
        // show. The request below asks for `work`, in small letters like the folder, while the
        // shown name is `Work`.
        QVERIFY(QDir(calendars.path()).mkpath(QStringLiteral("work")));
        QFile props(calendars.path() + QStringLiteral("/work/displayname"));
        QVERIFY(props.open(QIODevice::WriteOnly));
        props.write("Work");
        props.close();

        // Like the push store above, this must outlive the agent store whose lambda refers to it.
        RemindersStore reminders(calendars.path());
        reminders.start();
        AgentStore agents;
        QObject::connect(&agents, &AgentStore::remindRequested, [&](const QJsonObject& payload) { RemindRequest::answer(reminders, payload); });
        agents.start();

        // An old answer left behind is never taken for the new request.
        AtomicFile::write(RemindRequest::resultPath(), json("{'id':'OLD','ok':false,'message':'stale'}"));
        // The tool waits for an answer that this same process has to give, so the event loop must
        // keep turning while it runs; a plain blocking wait would end in the tool's timeout.
        // Taking the stale answer by mistake would show its message instead of the success line.
        const Run run = brask({"remind", "Review", "PR", "--list", "work"});
        QCOMPARE(run.err, QString());
        QCOMPARE(run.out, QStringLiteral("✓ Added\n"));
        QCOMPARE(run.status, 0);
        const QStringList added = QDir(calendars.path() + QStringLiteral("/work")).entryList({"*.ics"});
        QCOMPARE(added.size(), 1);

        // The result file is still there after the tool has finished. An unreadable one becomes an
        // empty object and fails the key check.
        const QJsonObject result
            = QJsonDocument::fromJson(AtomicFile::read(RemindRequest::resultPath()).value_or(QByteArray())).object();
        QCOMPARE(result.keys(), (QStringList{"id", "message", "ok"}));
        QCOMPARE(result.value("ok").toBool(), true);
        // The id has to be a 36-character one in capital hex digits and dashes, which also rules
        // out the stale `OLD`.
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F-]{36}$")).match(result.value("id").toString()).hasMatch());

        QTRY_COMPARE(reminders.items().size(), 1);

        // A request without a text is dropped: no reminder and no answer (the tool times out).
        QFile::remove(RemindRequest::resultPath());
        // The text is the number 5, not a string, so the request counts as having none.
        QVERIFY(!RemindRequest::answer(reminders, {{"requestId", "X"}, {"text", 5}}));
        QVERIFY(!QFile::exists(RemindRequest::resultPath()));
    }

    // An ordinal with no date word beside it is part of what to do, as typed in a shell.
    void remindKeepsAnOrdinalOfTheTitle()
    {
        QTemporaryDir calendars;
        QVERIFY(QDir(calendars.path()).mkpath(QStringLiteral("home")));
        RemindersStore reminders(calendars.path());
        reminders.start();
        AgentStore agents;
        QObject::connect(&agents, &AgentStore::remindRequested, [&](const QJsonObject& payload) { RemindRequest::answer(reminders, payload); });
        agents.start();

        // The title comes as a single quoted word here, and its `2nd` could be misread as a day of
        // the month.
        const Run run = brask({"remind", "order 2nd monitor"});
        QCOMPARE(run.err, QString());
        QCOMPARE(run.out, QStringLiteral("✓ Added\n"));
        QTRY_COMPARE(reminders.items().size(), 1);
        QCOMPARE(reminders.items().first().title, QStringLiteral("order 2nd monitor"));
        // No due date at all, which is different from one set to today.
        QCOMPARE(reminders.items().first().due, std::nullopt);
        const QStringList added = QDir(calendars.path() + QStringLiteral("/home")).entryList({"*.ics"});
        QCOMPARE(added.size(), 1);
        const QByteArray ics = AtomicFile::read(calendars.path() + "/home/" + added.first()).value_or(QByteArray());
        // iCalendar ends its lines with CR and LF, so matching both shows that the title line
        // stops right after the text. The absent DUE confirms in the file what the store says.
        QVERIFY2(ics.contains("SUMMARY:order 2nd monitor\r\n") && !ics.contains("DUE"), ics.constData());
    }

    // The tool's reading of answers, with this process answering as a stand-in app.
    void remindReadsTheAnswer_data()
    {
        QTest::addColumn<QByteArray>("answer"); // "ID" stands for the request's id
        QTest::addColumn<QString>("out");
        QTest::addColumn<int>("status");
        // Without a message the tool falls back on a word of its own, chosen by `ok`, and `ok`
        // decides the exit status too.
        QTest::newRow("failure without message") << json("{'id':'ID','ok':false}") << "✗ Failed\n"
                                                 << 1;
        QTest::newRow("success without message") << json("{'id':'ID','ok':true}") << "✓ Added\n"
                                                 << 0;
        // Only a real boolean true means success. The string `yes` counts as failure, but its
        // message is still shown.
        QTest::newRow("ok not a boolean") << json("{'id':'ID','ok':'yes','message':'Hm'}") << "✗ Hm\n"
                                          << 1;
        QTest::newRow("store's sentence") << json("{'id':'ID','ok':false,'message':'Type what to remember.'}")
                                          << "✗ Type what to remember.\n"
                                          << 1;
    }
    void remindReadsTheAnswer()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, out);
        QFETCH(int, status);
        // No reminders store is connected; the lambda below plays the app and writes the answer by
        // hand.
        AgentStore agents;
        QString text;
        QObject::connect(&agents, &AgentStore::remindRequested, [&](const QJsonObject& payload) {
            text = payload.value("text").toString();
            // First a half-written answer, as a plain write can leave it, then the whole one.
            QDir().mkpath(QFileInfo(RemindRequest::resultPath()).path());
            QFile file(RemindRequest::resultPath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            // This is cut off in the middle of a string and isn't valid JSON, so the tool must go
            // on waiting rather than report a failure.
            file.write(json("{'id':'"));
            file.flush();
            // Long enough for the tool to come upon the unfinished file before the whole answer
            // replaces it.
            QTest::qWait(250);
            // Shrinking the file doesn't move the write position, so it is set back as well;
            // otherwise the answer would start behind a gap of zero bytes.
            file.resize(0);
            file.seek(0);
            // The table can't know the request's id, so the capital `ID` is swapped for the real
            // one here; the key `id` in small letters isn't touched. The answer is flushed when
            // the file object goes at the end of the lambda.
            file.write(QByteArray(answer).replace("ID", payload.value("requestId").toString().toUtf8()));
        });
        agents.start();
        const Run run = brask({"remind", "call", "mom"});
        QCOMPARE(run.out, out);
        QCOMPARE(run.status, status);
        // The separate words arrive joined by single spaces.
        QCOMPARE(text, QStringLiteral("call mom"));
    }

    void remindWithoutAnApp()
    {
        pretendStopped();
        Run run = brask({"remind", "call", "mom"});
        QCOMPARE(run.err, QStringLiteral("brask: Halvane isn't running.\n"));
        QCOMPARE(run.status, 1);
        // A refused request must leave no event behind, or the app would add the reminder at its
        // next start, after the user was told it had failed.
        QVERIFY(spool().isEmpty());

        // A pid file naming a live process that isn't the app counts as not running either.
        AtomicFile::write(Paths::pidFile(), "1");
        QCOMPARE(brask({"remind", "x"}).err, QStringLiteral("brask: Halvane isn't running.\n"));

        // The app runs but doesn't answer in time (here: nobody reads the spool yet). The request
        // is the app's, which adds the reminder once it reads it: that is no failure, and a script
        // that tried again on one would add the reminder twice.
        pretendRunning();
        QElapsedTimer waited;
        waited.start();
        run = brask({"remind", "call", "mom"});
        QCOMPARE(run.err, QString());
        QVERIFY2(run.out.contains("Handed to Halvane, not yet confirmed"), qPrintable(run.out));
        QCOMPARE(run.status, 0);
        // The tool has to allow the app at least five seconds before it gives up waiting.
        QVERIFY(waited.elapsed() >= 5000);
        // The event is still in the spool after the tool has ended, so the app can pick it up
        // later.
        const QJsonObject event = onlyEvent();
        QCOMPARE(event.value("agent").toString(), QStringLiteral("remind"));
        // No list was asked for, so the payload has no key for one; the id is there to match an
        // answer.
        QCOMPARE(event.value("payload").toObject().keys(), (QStringList{"requestId", "text"}));
    }

    void remindDryRun_data()
    {
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QString>("out");
        QTest::addColumn<int>("status");
        QTest::newRow("no date") << QStringList{"call", "mom", "--dry-run"} << "title: call mom\ndue:   no date\n"
                                 << 0;
        // The equals form matters when the option comes first: a bare `--dry-run` would take
        // `water` as its value.
        QTest::newRow("=true") << QStringList{"--dry-run=true", "water", "plants"}
                               << "title: water plants\ndue:   no date\n"
                               << 0;
        // Nothing to remember is wrong usage, with status 2 and nothing on standard output.
        QTest::newRow("no words") << QStringList{"--dry-run"} << "" << 2;
    }
    void remindDryRun()
    {
        QFETCH(QStringList, words);
        QFETCH(QString, out);
        QFETCH(int, status);
        // A dry run only reads the words, so it works without the app and leaves the spool empty.
        pretendStopped(); // the app isn't needed
        const Run run = brask(QStringList{"remind"} + words);
        QCOMPARE(run.out, out);
        QCOMPARE(run.status, status);
        QVERIFY(spool().isEmpty());
    }

    void remindDryRunDates()
    {
        const Run timed = brask({"remind", "Review", "PR", "tomorrow", "10am", "--dry-run"});
        // The expected date is worked out from today and formatted by the app's own `Fmt`, so the
        // test isn't tied to one calendar day or to a spelled-out date format.
        const QDateTime tomorrow(QDate::currentDate().addDays(1), QTime(10, 0));
        QCOMPARE(timed.out, "title: Review PR\ndue:   " + Fmt::date(tomorrow, Fmt::DateStyle::full, Fmt::DateStyle::shortStyle) + "\n");
        // Without a time of day the reminder is for the whole day: the date is printed without a
        // time and marked as such.
        const Run allDay = brask({"remind", "pay", "rent", "tomorrow", "--dry-run"});
        QCOMPARE(allDay.out, "title: pay rent\ndue:   " + Fmt::date(tomorrow, Fmt::DateStyle::full) + " (all day)\n");
    }
};

HALVANE_TEST_MAIN(EventCommandsTest)
#include "tst_event_commands.moc"
