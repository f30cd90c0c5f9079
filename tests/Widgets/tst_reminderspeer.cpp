// The reminders shared with another program of the same folder layout: Debian's todoman, run
// for real on the same calendars folder.
#include "TestHome.h"

#include "Support/AtomicFile.h"
#include "Widgets/RemindersStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QTimeZone>

#include <ctime>
#include <sys/stat.h>

using Item = RemindersStore::Item;

namespace {

// An absolute path, so PATH has no say in which program runs; initTestCase() looks for the same
// path before any test starts it.
const QString todoman = QStringLiteral("/usr/bin/todoman");

// The form iCalendar uses for UTC times. T and Z are quoted as literals, so the move to UTC must
// come first: 09:00 in New York in winter gives ...T140000Z.
QByteArray utc(const QDateTime& t) { return t.toUTC().toString("yyyyMMdd'T'HHmmss'Z'").toLatin1(); }

// Masks off the file type, so a regular file's 0100644 comes back as 0644, and a stat() failure
// gives -1, which no real mode equals. stat() follows links, so a link reports its target's mode.
int modeOf(const QString& path)
{
    struct stat st { };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

} // namespace

class TestRemindersPeer : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_root;

    QString root() const { return m_root->path(); }

    // todoman's output, or a failed check when it fails.
    QByteArray run(const QStringList& args)
    {
        QProcess p;
        // Colour codes would split the text that callers look for with contains().
        p.start(todoman, QStringList{"--color", "never"} + args);
        if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            qWarning().noquote() << "todoman" << args << "failed:" << p.readAllStandardError();
            // QVERIFY needs a function returning void, so failure is passed on as a marker that
            // callers test for. It is not JSON either, so peerTodos() turns it into an empty hash.
            return "<failed>";
        }
        return p.readAllStandardOutput();
    }

    // Every to-do todoman sees (done ones too), by summary.
    QHash<QString, QJsonObject> peerTodos()
    {
        // Keyed on the summary, so of two to-dos with the same one the later replaces the earlier;
        // summaries must differ within a test.
        QHash<QString, QJsonObject> out;
        for (const QJsonValue& v : QJsonDocument::fromJson(run({"--porcelain", "list", "--status", "ANY"})).array())
            out.insert(v["summary"].toString(), v.toObject());
        return out;
    }

    // First load of a store that is not started. A failed QVERIFY in here leaves only this helper:
    // the test is marked as failed, but its next lines still run.
    void loadInto(RemindersStore& store)
    {
        // wait() counts only signals that arrive while it waits, so this relies on loaded coming
        // from the event loop after requestAccess() has returned.
        QSignalSpy loaded(&store, &RemindersStore::loaded);
        store.requestAccess();
        QVERIFY(loaded.wait(5000));
    }

    void reload(RemindersStore& store)
    {
        QSignalSpy loaded(&store, &RemindersStore::loaded);
        store.load();
        QVERIFY(loaded.wait(5000));
    }

private slots:
    void initTestCase()
    {
        if (!QFile::exists(todoman))
            HALVANE_CANT_RUN("todoman is not installed (scripts/deps installs it)");
        qputenv("TZ", "America/New_York");
        tzset();
    }

    void init()
    {
        // Assigning the new folder destroys the previous QTemporaryDir, which removes the last
        // test's calendars.
        m_root = std::make_unique<QTemporaryDir>(TestHome::path() + "/calendars-XXXXXX");
        QVERIFY(QDir().mkpath(root() + "/home"));
        QVERIFY(QDir().mkpath(TestHome::path() + "/.config/todoman"));
        // A fresh cache each time: todoman keys it on paths, which the next test reuses.
        const QByteArray config = "path = \"" + QFile::encodeName(root()) + "/*\"\n"
                                                                            "cache_path = \""
            + QFile::encodeName(root()) + ".cache.sqlite3\"\n"
                                          "date_format = \"%Y-%m-%d\"\ntime_format = \"%H:%M\"\n"
                                          "default_list = \"home\"\n";
        QVERIFY(AtomicFile::write(TestHome::path() + "/.config/todoman/config.py", config));
    }

    void addedHereIsListedThereAndDoneThereIsSeenHere()
    {
        RemindersStore store(root());
        loadInto(store);
        // One reading of the clock serves both the store and the expected due time, so a run over
        // midnight cannot make "tomorrow" mean two different days.
        const QDateTime now = QDateTime::currentDateTime();
        QVERIFY(store.add("call mom tomorrow at 5pm", std::nullopt, now).ok);
        const QDateTime due(now.date().addDays(1), QTime(17, 0));

        // The due time is printed in the date and time formats set by init(), directly followed by
        // the summary.
        const QByteArray listed = run({"list"});
        QVERIFY2(listed.contains(due.toString("yyyy-MM-dd HH:mm").toLatin1() + " call mom"), listed.constData());
        const QJsonObject peer = peerTodos().value("call mom");
        // Compared as seconds since the epoch, so the instant has to match and not just the wall
        // time shown.
        QCOMPARE(peer["due"].toInteger(), due.toSecsSinceEpoch());
        QCOMPARE(peer["completed"].toBool(), false);

        reload(store);
        QCOMPARE(store.items().size(), 1);
        QCOMPARE(run({"done", QString::number(peer["id"].toInt())}).contains("<failed>"), false);
        reload(store);
        // The file is still there, now marked as completed; items() holds open to-dos only.
        QVERIFY(store.items().isEmpty());
    }

    void addedThereIsReadHereAndDoneHereIsSeenThere()
    {
        // Whole minutes, because the command line format below carries no seconds and the due time
        // is later compared exactly.
        const QDateTime due(QDate::currentDate().addDays(2), QTime(17, 30));
        QVERIFY(!run({"new", "-l", "home", "--due", due.toString("yyyy-MM-dd HH:mm"), "Buy milk"}).contains("<failed>"));
        const QString path = root() + "/home/" + QDir(root() + "/home").entryList({"*.ics"}).value(0);
        const QByteArray before = *AtomicFile::read(path);
        // Pins the starting number, so that SEQUENCE:2 further down proves that completing counted
        // as exactly one change.
        QVERIFY(before.contains("SEQUENCE:1\r\n"));

        RemindersStore store(root());
        loadInto(store);
        QCOMPARE(store.items().size(), 1);
        const Item milk = store.items().first();
        QCOMPARE(milk.title, QStringLiteral("Buy milk"));
        QCOMPARE(milk.due, due);
        QVERIFY(milk.hasTime);

        // Passing the time in lets completed_at, LAST-MODIFIED and DTSTAMP be checked to the
        // second instead of within a range.
        const QDateTime now = QDateTime::currentDateTime();
        store.complete(milk, now);
        const QJsonObject peer = peerTodos().value("Buy milk");
        QCOMPARE(peer["completed"].toBool(), true);
        QCOMPARE(peer["completed_at"].toInteger(), now.toSecsSinceEpoch());
        QVERIFY(!run({"list"}).contains("Buy milk")); // the open ones only

        const QByteArray after = *AtomicFile::read(path);
        QVERIFY(after.contains("SEQUENCE:2\r\n"));
        QVERIFY(after.contains("LAST-MODIFIED:" + utc(now) + "\r\n"));
        QVERIFY(after.contains("DTSTAMP:" + utc(now) + "\r\n"));
        for (const QByteArray& kept : {QByteArray("PRODID:"), QByteArray("CREATED;"), QByteArray("SUMMARY:Buy milk")})
            QVERIFY(after.contains(kept));
        QCOMPARE(after.count("\r\n"), after.count('\n'));
    }

    // The app's own store, started with its folder watcher: the reload that completing sets off
    // drops the completed to-do, and undo must still reach its file, however late in the window.
    void undoInAStartedStoreReopensTheFile_data()
    {
        QTest::addColumn<int>("afterMs");
        QTest::newRow("after 1 s") << 1000;
        QTest::newRow("after 2.5 s") << 2500;
    }

    void undoInAStartedStoreReopensTheFile()
    {
        QFETCH(int, afterMs);
        QVERIFY(!run({"new", "-l", "home", "Water the plants"}).contains("<failed>"));
        RemindersStore store(root());
        store.setUndoWindow(60'000); // todoman's own runs below take seconds on a busy machine
        QSignalSpy loaded(&store, &RemindersStore::loaded);
        // Unlike requestAccess() in the other tests, this also sets the store watching its folder.
        // The first load is polled for, as it finishes later.
        store.start();
        QTRY_COMPARE(store.items().size(), 1);
        // Forgets the first load, so that a count above zero below can only come from a reload
        // after it.
        loaded.clear();

        QVERIFY(store.complete(store.items().first()));
        QCOMPARE(peerTodos().value("Water the plants")["completed"].toBool(), true);
        QTest::qWait(afterMs); // the watcher's reload comes and goes meanwhile
        QTRY_VERIFY_WITH_TIMEOUT(loaded.count() > 0, 15000); // later on a busy machine
        // The reload has dropped the to-do from items(), so what undo needs must be held apart
        // from that list and outlive it.
        QVERIFY(store.justCompleted());

        store.undoComplete();
        // The undo offer goes at once, while the reopened to-do returns with a later reload and is
        // therefore polled for on the next line.
        QCOMPARE(store.justCompleted(), std::nullopt);
        QTRY_COMPARE(store.items().size(), 1);
        QCOMPARE(peerTodos().value("Water the plants")["completed"].toBool(), false);
        QVERIFY(run({"list"}).contains("Water the plants"));
    }

    // Completing here moves a recurring to-do on, and ends a plain one, with the new lines
    // before the alarms: what todoman reads of both.
    void completedHereWithAlarmsIsReadThere()
    {
        const QByteArray alarm = "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT15M\r\nDESCRIPTION:x\r\nEND:VALARM\r\n";
        // The properties go in ahead of the alarm, so the alarm is the last thing in the to-do and
        // a line put in the wrong place would show up after it.
        auto todo = [&](const QByteArray& uid, const QByteArray& props) {
            return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//Tasks 1.0//EN\r\nBEGIN:VTODO\r\nUID:" + uid
                + "\r\nDTSTAMP:20250101T000000Z\r\nSEQUENCE:3\r\n" + props + alarm + "END:VTODO\r\nEND:VCALENDAR\r\n";
        };
        // Yesterday at nine, so a single weekly step already lands in the future, six days from
        // today.
        const QDateTime due(QDate::currentDate().addDays(-1), QTime(9, 0));
        QVERIFY(AtomicFile::write(root() + "/home/weekly.ics",
                                  todo("weekly", "SUMMARY:Bins out\r\nDTSTART:" + utc(due) + "\r\nDUE:" + utc(due) + "\r\nRRULE:FREQ=WEEKLY\r\n")));
        QVERIFY(AtomicFile::write(root() + "/home/once.ics", todo("once", "SUMMARY:Call Sam\r\nDUE:" + utc(due) + "\r\n")));

        RemindersStore store(root());
        loadInto(store);
        QCOMPARE(store.items().size(), 2);
        const QDateTime now = QDateTime::currentDateTime();
        // Walks a copy of the list, so the loop does not depend on what complete() does to the
        // store's own items.
        for (const Item& item : QList<Item>(store.items()))
            store.complete(item, now);

        const QHash<QString, QJsonObject> peer = peerTodos();
        QCOMPARE(peer.value("Bins out")["completed"].toBool(), false);
        QCOMPARE(peer.value("Bins out")["due"].toInteger(), due.addDays(7).toSecsSinceEpoch());
        QCOMPARE(peer.value("Call Sam")["completed"].toBool(), true);
        // Both kinds of completing count as one change, from 3 to 4, though one moves the dates
        // and the other sets the status.
        for (const char* name : {"weekly.ics", "once.ics"}) {
            const QByteArray after = *AtomicFile::read(root() + "/home/" + QLatin1String(name));
            QVERIFY(after.contains("SEQUENCE:4\r\n"));
            QVERIFY2(after.indexOf("END:VALARM\r\nEND:VTODO") > 0, after.constData()); // nothing after the alarm
        }
    }

    // Completing a recurring to-do moves DUE and DTSTART on by the same step, each written as it
    // was: floating stays floating, a TZID keeps its zone (and its wall time across a change to
    // summer time), UTC stays UTC and a date stays a date; undo puts both back. Checked as
    // todoman and Python's icalendar read the file, in the zone the row names.
    void completingARecurringOneKeepsItsTimesForm_data()
    {
        QTest::addColumn<QString>("zone"); // the local time zone
        QTest::addColumn<QByteArray>("times"); // DTSTART and DUE lines, before
        QTest::addColumn<QByteArray>("moved"); // after completing
        QTest::addColumn<QDateTime>("due"); // the moved DUE as an instant
        QTest::addColumn<QString>("python"); // the moved values as Python reads them

        // Needed for the rows whose expected instant is given in Berlin time, whatever the local
        // zone of the row is.
        const QTimeZone berlin("Europe/Berlin");
        // A floating time is read in the local zone: 09:00 in Berlin in December is UTC+1, hence
        // the 08:00 UTC expected.
        QTest::newRow("floating, in Berlin")
            << "Europe/Berlin" << QByteArray("DTSTART:20261208T090000\r\nDUE:20261215T090000\r\n")
            << QByteArray("DTSTART:20261215T090000\r\nDUE:20261222T090000\r\n") << QDateTime(QDate(2026, 12, 22), QTime(8, 0), QTimeZone::utc())
            << "2026-12-15T09:00:00 None|2026-12-22T09:00:00 None";
        // Berlin changes its clocks on 28 March 2027, between the old DUE and the new. Nine
        // o'clock stays nine o'clock while the offset goes from +01:00 to +02:00, so the step is
        // 167 hours and not 168. The local zone is New York, so using it by mistake would show.
        QTest::newRow("in its zone, over the change to summer time")
            << "America/New_York" << QByteArray("DTSTART;TZID=Europe/Berlin:20270320T090000\r\nDUE;TZID=Europe/Berlin:20270327T090000\r\n")
            << QByteArray("DTSTART;TZID=Europe/Berlin:20270327T090000\r\nDUE;TZID=Europe/Berlin:20270403T090000\r\n")
            << QDateTime(QDate(2027, 4, 3), QTime(9, 0), berlin)
            << "2027-03-27T09:00:00+01:00 Europe/Berlin|2027-04-03T09:00:00+02:00 Europe/Berlin";
        // DTSTART and DUE differ in time of day here, so the eight hours between them must survive
        // the move.
        QTest::newRow("UTC") << "Europe/Berlin" << QByteArray("DTSTART:20261208T090000Z\r\nDUE:20261215T170000Z\r\n")
                             << QByteArray("DTSTART:20261215T090000Z\r\nDUE:20261222T170000Z\r\n")
                             << QDateTime(QDate(2026, 12, 22), QTime(17, 0), QTimeZone::utc())
                             << "2026-12-15T09:00:00+00:00 UTC|2026-12-22T17:00:00+00:00 UTC";
        // A date counts as local midnight when read as an instant, here midnight in Berlin. Python
        // shows it with no time, and None because a date has no zone.
        QTest::newRow("dates") << "Europe/Berlin" << QByteArray("DTSTART;VALUE=DATE:20261208\r\nDUE;VALUE=DATE:20261215\r\n")
                               << QByteArray("DTSTART;VALUE=DATE:20261215\r\nDUE;VALUE=DATE:20261222\r\n")
                               << QDateTime(QDate(2026, 12, 22), QTime(0, 0), berlin) << "2026-12-15 None|2026-12-22 None";
        // With no DTSTART in the file none may be added, which Python shows as "-".
        QTest::newRow("floating DUE alone") << "Europe/Berlin" << QByteArray("DUE:20261215T090000\r\n")
                                            << QByteArray("DUE:20261222T090000\r\n")
                                            << QDateTime(QDate(2026, 12, 22), QTime(8, 0), QTimeZone::utc())
                                            << "-|2026-12-22T09:00:00 None";
    }

    void completingARecurringOneKeepsItsTimesForm()
    {
        QFETCH(QString, zone);
        QFETCH(QByteArray, times);
        QFETCH(QByteArray, moved);
        QFETCH(QDateTime, due);
        QFETCH(QString, python);
        qputenv("TZ", zone.toLatin1());
        tzset();
        // A guard, because a failing QVERIFY or QCOMPARE returns early, and the next row or test
        // would then run in the wrong zone.
        const auto restore = qScopeGuard([] {
            qputenv("TZ", "America/New_York");
            tzset();
        });
        const QString path = root() + "/home/weekly.ics";
        QVERIFY(AtomicFile::write(path, "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//Tasks 1.0//EN\r\nBEGIN:VTODO\r\n"
                                        "UID:weekly\r\nDTSTAMP:20250101T000000Z\r\nSUMMARY:Bins out\r\n"
                                      + times + "RRULE:FREQ=WEEKLY\r\nEND:VTODO\r\nEND:VCALENDAR\r\n"));
        RemindersStore store(root());
        loadInto(store);
        QCOMPARE(store.items().size(), 1);
        QVERIFY(store.complete(store.items().first()));

        const QByteArray after = *AtomicFile::read(path);
        QVERIFY2(after.contains(moved), after.constData());
        // contains() alone would still pass if an old line stayed beside the moved one, or if a
        // DTSTART had been added; the counts rule that out.
        QVERIFY2(after.count("DTSTART") == moved.count("DTSTART") && after.count("DUE") == moved.count("DUE"), after.constData());
        const QJsonObject peer = peerTodos().value("Bins out");
        QCOMPARE(peer["completed"].toBool(), false);
        QCOMPARE(peer["due"].toInteger(), due.toSecsSinceEpoch());
        QProcess reader;
        reader.start("/usr/bin/python3", {"-c", "import icalendar, sys\n"
                                                "todo = icalendar.Calendar.from_ical(open(sys.argv[1], 'rb').read()).walk('VTODO')[0]\n"
                                                "shown = lambda v: v.dt.isoformat() + ' ' + str(getattr(v.dt, 'tzinfo', None)) if v else '-'\n"
                                                "print(shown(todo.get('DTSTART')) + '|' + shown(todo.get('DUE')))\n",
                                          path});
        QVERIFY(reader.waitForFinished(30000));
        // Only the missing module skips the row. Any other Python error leaves the output
        // different from the expected text, and the comparison fails.
        if (reader.exitCode() != 0 && reader.readAllStandardError().contains("No module named 'icalendar'"))
            HALVANE_CANT_RUN("python3-icalendar is not installed (scripts/deps installs it)");
        QCOMPARE(QString::fromUtf8(reader.readAllStandardOutput().trimmed()), python);

        // The file is read straight after this with no wait, so undo has to write before it
        // returns. The original lines must be back exactly, in the same order.
        store.undoComplete();
        const QByteArray undone = *AtomicFile::read(path);
        QVERIFY2(undone.contains(times), undone.constData());
    }

    // A synced folder whose items are links to files kept elsewhere, written by a program
    // with Unix line endings and a readable-by-all mode.
    void aLinkedFileChangesThroughItsLink()
    {
        const QString elsewhere = root() + ".store";
        QVERIFY(QDir().mkpath(elsewhere));
        const QByteArray text = "BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:-//Other//Tasks 2.0//EN\nBEGIN:VTODO\n"
                                "UID:linked-1\nDTSTAMP:20240101T000000Z\nSEQUENCE:4\nSUMMARY:Water the plants\n"
                                "X-OTHER-APP-COLOR:teal\nCATEGORIES:home,garden\nSTATUS:NEEDS-ACTION\n"
                                "END:VTODO\nEND:VCALENDAR\n";
        // The mode is given outright, so the check at the end has a known value to compare with.
        QVERIFY(AtomicFile::write(elsewhere + "/linked-1.ics", text, 0644));
        QVERIFY(QFile::link(elsewhere + "/linked-1.ics", root() + "/home/linked-1.ics"));

        RemindersStore store(root());
        loadInto(store);
        QCOMPARE(store.items().size(), 1);
        const QDateTime now = QDateTime::currentDateTime();
        store.complete(store.items().first(), now);
        // Made after the first complete() and before the undo; the wait lets the reopened to-do
        // come back into items(), where snooze() needs to find it.
        QSignalSpy loaded(&store, &RemindersStore::loaded);
        store.undoComplete(now);
        QVERIFY(loaded.wait(5000));
        QCOMPARE(store.items().size(), 1);
        store.snooze(store.items().first(), 30, now);
        store.complete(store.items().first(), now);

        // Renaming a new file over the link's own path would leave a plain file here and the one
        // elsewhere unchanged.
        QVERIFY(QFileInfo(root() + "/home/linked-1.ics").isSymLink());
        // Hidden files are listed as well, so a temporary file left behind in either folder would
        // fail these two checks.
        QCOMPARE(QDir(root() + "/home").entryList(QDir::Files | QDir::Hidden), QStringList({"linked-1.ics"}));
        QCOMPARE(QDir(elsewhere).entryList(QDir::Files | QDir::Hidden), QStringList({"linked-1.ics"}));
        // Writing by way of a new file could leave that file's own mode in place of the
        // original's.
        QCOMPARE(modeOf(elsewhere + "/linked-1.ics"), 0644);
        const QByteArray after = *AtomicFile::read(elsewhere + "/linked-1.ics");
        QVERIFY(!after.contains('\r'));
        QVERIFY(after.contains("STATUS:COMPLETED\n"));
        // Completing, undoing, snoozing and completing again take it from 4 to 8; undo counts as a
        // further change and does not bring the old number back.
        QVERIFY(after.contains("SEQUENCE:8\n")); // four edits
        // These include a property private to another program, which must pass through all four
        // rewrites untouched.
        for (const QByteArray& kept : {QByteArray("PRODID:-//Other//Tasks 2.0//EN\n"), QByteArray("X-OTHER-APP-COLOR:teal\n"),
                                       QByteArray("CATEGORIES:home,garden\n"), QByteArray("SUMMARY:Water the plants\n")})
            QVERIFY(after.contains(kept));
        QCOMPARE(peerTodos().value("Water the plants")["completed"].toBool(), true);
    }
};

HALVANE_TEST_MAIN(TestRemindersPeer)
#include "tst_reminderspeer.moc"
