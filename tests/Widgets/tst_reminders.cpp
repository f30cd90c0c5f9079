/*
 * Checks RemindersStore against real folders of .ics files in a temporary directory, where each
 * folder is a list. Most tests write files, load a store from them, edit through the store, and
 * then compare both its items in memory and the bytes on disk. Tests share the directory m_root,
 * which init() clears of folders before each test and data row. A store has no items until access
 * is requested and loaded() arrives, which loadInto() sees to. Where dates matter the tests hand
 * in a fixed "now", read in New York time.
 */
#include "Settle.h"
#include "DiskOrder.h"
#include "TestHome.h"

#include "Platform/Calendar/Calendars.h"
#include "Support/AtomicFile.h"
#include "Widgets/RemindersStore.h"

#include <QProcess>
#include <ctime>

using Item = RemindersStore::Item;
using Section = RemindersStore::Section;

namespace {

// Wednesday 12 March 2025, 10:00 in New York.
QDateTime fixedNow() { return QDateTime(QDate(2025, 3, 12), QTime(10, 0)); }

// Builds an item in memory, for the static functions that need no file. The title doubles as the
// id, so titles should differ within a test.
Item item(const QString& title, std::optional<QDateTime> due = std::nullopt, bool hasTime = true, int priority = 0)
{
    Item i;
    i.id = title;
    i.title = title;
    i.due = due;
    // An item without a due date is never timed, whatever the argument says.
    i.hasTime = due && hasTime;
    i.priority = priority;
    return i;
}

// A to-do as another program writes it: folded lines, properties we don't own, an alarm.
const QByteArray foreignTodo = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//Tasks 1.0//EN\r\nBEGIN:VTODO\r\n"
                               "UID:foreign-1\r\nDTSTAMP:20250301T120000Z\r\nSUMMARY:Water the plants\r\n"
                               "DESCRIPTION:Use the blue can\\, not the green one.\r\n"
                               "X-OTHER-APP-COLOR:teal\r\nCATEGORIES:home,garden\r\n"
                               "X-LONG-NOTE:this line is folded because it is longer than seventy-five octets\r\n  and it goes on\r\n"
                               "PRIORITY:1\r\nDUE:20250312T140000Z\r\nSTATUS:NEEDS-ACTION\r\n"
                               "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT15M\r\nDESCRIPTION:Plants\r\nEND:VALARM\r\n"
                               "END:VTODO\r\nEND:VCALENDAR\r\n";

// Wraps the given property lines in the smallest calendar with one to-do. Each line in extra must
// end in CRLF, because END:VTODO follows it directly.
QByteArray todo(const QString& uid, const QByteArray& extra)
{
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VTODO\r\nUID:" + uid.toUtf8() + "\r\n" + extra
        + "END:VTODO\r\nEND:VCALENDAR\r\n";
}

// Keeps the order of the items, so comparing the result checks the sorting as well as the
// contents.
QStringList titles(const QList<Item>& items)
{
    QStringList out;
    for (const Item& i : items)
        out << i.title;
    return out;
}

// The lines of a file that aren't the properties the store owns.
QByteArrayList foreignLines(const QByteArray& ics)
{
    // These are prefixes: "PERCENT" covers PERCENT-COMPLETE, and "DUE" covers both DUE: and
    // DUE;VALUE=DATE:.
    static const QByteArrayList owned = {"STATUS", "COMPLETED", "PERCENT", "DUE", "DTSTAMP", "LAST-MODIFIED", "SEQUENCE"};
    QByteArrayList out;
    int alarm = 0;
    // The split is at the line feed only, and folded lines are not joined, so changed folding or a
    // lost carriage return also shows up as a difference.
    for (const QByteArray& line : ics.split('\n')) {
        // Raised before the test below and lowered after it, so the BEGIN and END lines of an
        // alarm are left out along with its contents. Alarms need checks of their own.
        alarm += line.startsWith("BEGIN:VALARM");
        if (!alarm && std::none_of(owned.begin(), owned.end(), [&](const QByteArray& p) { return line.startsWith(p); }))
            out << line;
        alarm -= line.startsWith("END:VALARM");
    }
    // The lines keep their order, so a property the store merely moved past another foreign one
    // counts as a change too.
    return out;
}

// Whether every property of each VTODO comes before its first VALARM, as RFC 5545 orders them.
bool propertiesBeforeAlarms(const QByteArray& ics)
{
    // Set by the first alarm of a to-do and cleared at END:VTODO, so the lines that close one
    // calendar and open the next aren't taken for misplaced properties.
    bool afterAlarm = false;
    // Above zero inside an alarm, whose own properties, such as TRIGGER, are allowed there.
    int alarm = 0;
    for (QByteArray line : ics.split('\n')) {
        // Takes off the carriage return, so that the empty piece after the last line break is seen
        // as empty.
        line = line.trimmed();
        if (line.startsWith("BEGIN:VALARM")) {
            ++alarm;
            afterAlarm = true;
        } else if (line.startsWith("END:VALARM"))
            --alarm;
        else if (line.startsWith("END:VTODO"))
            afterAlarm = false;
        else if (afterAlarm && !alarm && !line.isEmpty())
            return false;
    }
    return true;
}

} // namespace

// The helpers that write and load return void, because QVERIFY leaves the function it stands in by
// a plain return.
class TestReminders : public QObject {
    Q_OBJECT

    QTemporaryDir m_root;

    // The list is given by its folder name, which the store uses as listID; the title shown to the
    // user may differ.
    QString file(const QString& list, const QString& name) { return m_root.path() + '/' + list + '/' + name; }

    // Creates the list's folder if needed. A title goes into a "displayname" file beside the
    // to-dos; without one the list goes by its folder name.
    void write(const QString& list, const QString& name, const QByteArray& bytes, const QString& title = {})
    {
        QDir().mkpath(m_root.path() + '/' + list);
        if (!title.isEmpty())
            QVERIFY(AtomicFile::write(m_root.path() + '/' + list + "/displayname", title.toUtf8()));
        QVERIFY(AtomicFile::write(file(list, name), bytes));
    }

    // A, B and C, each in a file of its own in the list "home".
    void writeThreeToDos()
    {
        // The titles sort as A, B, C, so items().first() is A until A is completed.
        write("home", "a.ics", todo("a", "SUMMARY:A\r\n"));
        write("home", "b.ics", todo("b", "SUMMARY:B\r\n"));
        write("home", "c.ics", todo("c", "SUMMARY:C\r\n"));
    }

    // Makes the store read m_root and returns once the first load has been reported.
    void loadInto(RemindersStore& store)
    {
        // The spy must exist before access is requested, or it could miss the signal. wait() runs
        // the event loop, through which the result arrives.
        QSignalSpy loaded(&store, &RemindersStore::loaded);
        store.requestAccess();
        QVERIFY(loaded.wait(5000));
    }

private slots:
    void initTestCase()
    {
        // Due times in the files are in UTC, while all-day dates and fixedNow() are local. The
        // expected values assume New York, four hours behind UTC on 12 March 2025.
        qputenv("TZ", "America/New_York");
        tzset();
        // The messages from add() are compared as text, and "Mar 14, 2025" is the US form of the
        // date.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    // Runs before each data row too, so a file added by one row of add() can't be found by the
    // next.
    void init()
    {
        for (const QString& d : QDir(m_root.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            QDir(m_root.path() + '/' + d).removeRecursively();
    }

    // The rows sit on either side of each border between sections, as seen on 12 March at 10:00.
    void sections_data()
    {
        QTest::addColumn<QDateTime>("due");
        QTest::addColumn<bool>("hasTime");
        QTest::addColumn<int>("section");
        const QDateTime now = fixedNow();
        // Midnight at the start of the day, the form in which an all-day date is held.
        const QDateTime today(now.date(), QTime(0, 0));
        QTest::newRow("all-day yesterday") << today.addDays(-1) << false << int(Section::overdue);
        // Midnight today lies before 10:00, yet an all-day reminder isn't overdue until its day is
        // over; only hasTime tells the two cases apart.
        QTest::newRow("all-day today") << today << false << int(Section::today);
        QTest::newRow("timed a minute ago") << now.addSecs(-60) << true << int(Section::overdue);
        QTest::newRow("timed in a minute") << now.addSecs(60) << true << int(Section::today);
        QTest::newRow("tomorrow") << today.addDays(1) << false << int(Section::upcoming);
        // The next seven days are 13 to 19 March: this is 19 March 23:59:59, the last second
        // inside them.
        QTest::newRow("a second before day 8") << today.addDays(8).addSecs(-1) << true << int(Section::upcoming);
        // 20 March 00:00, one second on, is the first moment of "Later".
        QTest::newRow("start of day 8") << today.addDays(8) << true << int(Section::later);
        // An invalid date stands for none; the test turns it into an empty optional.
        QTest::newRow("no date") << QDateTime() << false << int(Section::noDate);
    }

    void sections()
    {
        QFETCH(QDateTime, due);
        QFETCH(bool, hasTime);
        QFETCH(int, section);
        const Item i = item("x", due.isValid() ? std::optional(due) : std::nullopt, hasTime);
        QCOMPARE(int(RemindersStore::section(i, fixedNow())), section);
        // The section's number also serves as the index into allSections(), so the enum and that
        // list must keep the same order, which is the order of the names below.
        QCOMPARE(RemindersStore::raw(RemindersStore::allSections().at(section)),
                 QStringList({"Overdue", "Today", "Next 7 days", "Later", "No date"}).at(section));
    }

    void order()
    {
        const QDateTime t = fixedNow();
        // In each tied pair the title that should come second stands first here. A stable sort
        // keeps ties as they were, so only a comparison of titles can swap them.
        QList<Item> items = {item("none b"), item("later", t.addDays(1)), item("p9", t, true, 9),
                             item("None a"), item("p0", t), item("P1 b", t, true, 1), item("p1 A", t, true, 1),
                             item("none p5", std::nullopt, true, 5)};
        std::stable_sort(items.begin(), items.end(), &RemindersStore::order);
        // The due date decides first, with undated items at the end. Then comes priority, where 1
        // is highest and 0, meaning none, falls behind 9. Last comes the title, ignoring case,
        // which puts "p1 A" before "P1 b".
        QCOMPARE(titles(items), QStringList({"p1 A", "P1 b", "p9", "p0", "later", "none p5", "None a", "none b"}));
    }

    // Overdue counts whatever is past; due now is the latest one that came due within the last
    // 1800 seconds.
    void overdueAndDueNow()
    {
        const QDateTime now = fixedNow();
        // Written in UTC: 300 seconds before 10:00 in New York is 13:55:00Z.
        write("home", "a.ics", todo("five", "SUMMARY:five\r\nDUE:" + now.addSecs(-300).toUTC().toString("yyyyMMdd'T'HHmmss'Z'").toLatin1() + "\r\n"));
        write("home", "b.ics", todo("ten", "SUMMARY:ten\r\nDUE:" + now.addSecs(-600).toUTC().toString("yyyyMMdd'T'HHmmss'Z'").toLatin1() + "\r\n"));
        // Exactly 1800 seconds ago, just outside the window for due now but still overdue.
        write("home", "c.ics", todo("old", "SUMMARY:old\r\nDUE:" + now.addSecs(-1800).toUTC().toString("yyyyMMdd'T'HHmmss'Z'").toLatin1() + "\r\n"));
        // All day yesterday: it adds to the overdue count and is never the one due now.
        write("home", "d.ics", todo("day", "SUMMARY:day\r\nDUE;VALUE=DATE:20250311\r\n"));
        RemindersStore store(m_root.path());
        loadInto(store);
        QCOMPARE(store.overdueCount(now), 4);
        // Both "five" and "ten" are within the window, and the more recent wins. value_or turns no
        // answer into an empty title, so a miss fails the comparison and nothing empty is
        // dereferenced.
        QCOMPARE(store.dueNow(now).value_or(Item()).title, QStringLiteral("five"));
        // "five" is now 1799 seconds past, the last second at which it still counts.
        QCOMPARE(store.dueNow(now.addSecs(1499)).value_or(Item()).title, QStringLiteral("five"));
        QCOMPARE(store.dueNow(now.addSecs(1500)), std::nullopt); // "five" due exactly 1800 s ago
    }

    void readsEveryField()
    {
        write("home", "foreign.ics", foreignTodo, "Home");
        // It has no SUMMARY, so the store must supply the title "Untitled".
        write("home", "untitled.ics", todo("bare", "URL:https://example.com/x\r\n"));
        // A completed to-do is left out of items(), but its list must still appear in lists().
        write("work", "done.ics", todo("done", "SUMMARY:done\r\nSTATUS:COMPLETED\r\n"), "Work");
        // The opacity comes last here, whereas QColor reads eight digits as opacity first, so the
        // store has to drop the final two digits, and the line break, to arrive at #34C759.
        QVERIFY(AtomicFile::write(m_root.path() + "/work/color", "#34C759FF\n"));
        RemindersStore store(m_root.path());
        loadInto(store);
        QCOMPARE(titles(store.items()), QStringList({"Water the plants", "Untitled"}));
        const Item& plants = store.items().first();
        QCOMPARE(plants.id, QStringLiteral("foreign-1"));
        QCOMPARE(plants.list, QStringLiteral("Home"));
        // The folder name, not the title: add() takes this value to choose a list.
        QCOMPARE(plants.listID, QStringLiteral("home"));
        QCOMPARE(plants.priority, 1);
        // The file holds the comma as a backslash and a comma; the reader must undo that escape.
        QCOMPARE(plants.notes, QStringLiteral("Use the blue can, not the green one."));
        // The list "home" has no color file, so this is the colour the store falls back to.
        QCOMPARE(plants.color, QColor(0x0A, 0x84, 0xFF));
        QCOMPARE(plants.due->toUTC(), QDateTime(QDate(2025, 3, 12), QTime(14, 0), Qt::UTC));
        QVERIFY(plants.hasTime);
        QCOMPARE(store.items().last().url, QUrl("https://example.com/x"));
        QCOMPARE(store.lists().size(), 2);
        QCOMPARE(store.lists().last().color, QColor("#34C759"));
    }

    // Follows one to-do through completion, a load by a second store and an undo, checking after
    // both edits that lines the store doesn't own are unchanged.
    void completeKeepsForeignPropertiesAndUndoRestores()
    {
        write("home", "foreign.ics", foreignTodo);
        RemindersStore store(m_root.path());
        loadInto(store);
        // A copy, because completing the item takes it off the list.
        const Item plants = store.items().first();
        store.complete(plants, fixedNow());
        QVERIFY(store.items().isEmpty()); // at once, before any reload
        QCOMPARE(store.justCompleted(), plants);
        const QByteArray done = *AtomicFile::read(file("home", "foreign.ics"));
        QVERIFY(done.contains("STATUS:COMPLETED\r\n"));
        // The moment handed in, 10:00 in New York, in UTC.
        QVERIFY(done.contains("COMPLETED:20250312T140000Z\r\n"));
        QVERIFY(done.contains("PERCENT-COMPLETE:100\r\n"));
        QVERIFY(done.contains("TRIGGER:-PT15M")); // completing leaves the alarm alone
        // foreignLines() leaves alarms out, which is why the trigger is checked separately above.
        QCOMPARE(foreignLines(done), foreignLines(foreignTodo));
        QVERIFY2(propertiesBeforeAlarms(done), done.constData());

        // A second store knows only the files, so this shows that the completion reached the disk
        // and not just the first store's memory.
        RemindersStore fresh(m_root.path());
        loadInto(fresh);
        QVERIFY(fresh.items().isEmpty());

        // Created before the undo, whose reload brings the item back. The first load's signal is
        // not counted.
        QSignalSpy loaded(&store, &RemindersStore::loaded);
        store.undoComplete();
        // Cleared at once, while the item itself returns only with the reload awaited below.
        QCOMPARE(store.justCompleted(), std::nullopt);
        QVERIFY(loaded.wait(5000));
        QCOMPARE(titles(store.items()), QStringList({"Water the plants"}));
        const QByteArray reopened = *AtomicFile::read(file("home", "foreign.ics"));
        QVERIFY(reopened.contains("STATUS:NEEDS-ACTION\r\n"));
        // The colon matters: it looks for the COMPLETED property, which must be gone, and not for
        // the status value.
        QVERIFY(!reopened.contains("COMPLETED:"));
        QCOMPARE(foreignLines(reopened), foreignLines(foreignTodo));
        QVERIFY2(propertiesBeforeAlarms(reopened), reopened.constData());
    }

    // Callers hand in a row of items() itself, which the completion removes from the list.
    void completeTakesARowOfTheList()
    {
        writeThreeToDos();
        RemindersStore store(m_root.path());
        loadInto(store);
        // The finished load lets go of its copy, as it does once the event loop goes on: the
        // list is then the store's alone and changes in place.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // A copy taken beforehand: after the call, the first row is B.
        const Item first = store.items().first();
        // The argument may refer to the very row being removed. If the store read it again after
        // the removal, it would find B's data in its place.
        store.complete(store.items().first(), fixedNow());
        QCOMPARE(store.justCompleted(), first);
        QCOMPARE(titles(store.items()), QStringList({"B", "C"}));
        QVERIFY(AtomicFile::read(file("home", "a.ics"))->contains("STATUS:COMPLETED"));
        // The edit must not land in the file of the to-do that moved up into first place.
        QVERIFY(!AtomicFile::read(file("home", "b.ics"))->contains("STATUS:COMPLETED"));
    }

    // A reload already under way when a reminder is completed or snoozed (set off by another
    // program's edit a moment before) read the files before this edit: what it brings back must
    // not undo the edit on screen.
    void anEditOutlivesTheReloadUnderWay()
    {
        writeThreeToDos();
        RemindersStore store(m_root.path());
        loadInto(store);
        // The outcome depends on timing, so the race is run three times. Each round puts the item
        // back, so the next one starts from three again.
        for (int round = 0; round < 3; ++round) {
            QSignalSpy loaded(&store, &RemindersStore::loaded);
            // Starts a reload and returns; the completion below comes before its result has been
            // delivered.
            store.load();
            const Item first = store.items().first();
            QVERIFY(store.complete(first, fixedNow()));
            QVERIFY(loaded.wait(5000));
            QTest::qWait(50); // a later publication, had there been one
            QVERIFY2(!titles(store.items()).contains(first.title), qPrintable(titles(store.items()).join(", ")));
            // Waiting for all three items lets the undo's own reload finish before the next round
            // begins.
            store.undoComplete(fixedNow());
            QTRY_COMPARE(store.items().size(), 3);
        }
        // The same race for a snooze, where the stale copy would bring back the missing due date
        // instead of the removed row.
        QSignalSpy loaded(&store, &RemindersStore::loaded);
        store.load();
        store.snooze(store.items().first(), 10, fixedNow());
        QVERIFY(loaded.wait(5000));
        QTest::qWait(50);
        // Looks for the new due time, 10:10, on any item, because a reload may have sorted the
        // list again.
        QVERIFY(std::any_of(store.items().cbegin(), store.items().cend(),
                            [](const Item& i) { return i.due == fixedNow().addSecs(600); }));
    }

    void undoWindowIsForTheLastCompletionOnly()
    {
        write("home", "a.ics", todo("a", "SUMMARY:A\r\n"));
        write("home", "b.ics", todo("b", "SUMMARY:B\r\n"));
        RemindersStore store(m_root.path());
        // In milliseconds, short enough for the test to wait until it closes.
        store.setUndoWindow(300);
        loadInto(store);
        store.complete(store.items().first());
        // The undo window's timer itself is under test: B completed within A's window, the last
        // completion read just when A's window would have closed.
        const auto whenAsCloses = Settle::atTimer<QString>(
            300, [&] { return store.justCompleted() ? store.justCompleted()->title : QString(); }, Qt::CoarseTimer);
        // A has left the list, so the first item is now B.
        store.complete(store.items().first());
        QCOMPARE(store.justCompleted()->title, QStringLiteral("B"));
        // The reading is empty until its timer fires, so it has to be waited for before it is
        // looked at.
        QTRY_VERIFY_WITH_TIMEOUT(whenAsCloses->has_value(), Settle::limitMs);
        // A's window closing must not take B's undo with it.
        QCOMPARE(**whenAsCloses, QStringLiteral("B"));
        // B's own window, which opened later, then closes by itself.
        QTRY_COMPARE(store.justCompleted(), std::nullopt);
        store.undoComplete(); // nothing to undo any more
        QVERIFY(AtomicFile::read(file("home", "b.ics"))->contains("STATUS:COMPLETED"));
    }

    // A repeating to-do is never marked done: its dates move one step along the rule, and undo
    // moves them back.
    void completingARecurringReminderMovesItsDue()
    {
        // Due on Wednesday 5 March and repeating weekly, so the next date is the 12th, the fixed
        // "today".
        write("home", "weekly.ics", todo("weekly", "SUMMARY:Bins out\r\nDTSTART;VALUE=DATE:20250305\r\n"
                                                   "DUE;VALUE=DATE:20250305\r\nRRULE:FREQ=WEEKLY\r\n"));
        RemindersStore store(m_root.path());
        loadInto(store);
        store.complete(store.items().first(), fixedNow());
        const QByteArray moved = *AtomicFile::read(file("home", "weekly.ics"));
        QVERIFY(moved.contains("DUE;VALUE=DATE:20250312\r\n"));
        // With that status the whole series would be finished.
        QVERIFY(!moved.contains("STATUS:COMPLETED"));
        QVERIFY(moved.contains("DTSTART;VALUE=DATE:20250312\r\n")); // the start moves with it
        // Both dates must go back, or the start and the due date would no longer match.
        store.undoComplete();
        const QByteArray undone = *AtomicFile::read(file("home", "weekly.ics"));
        QVERIFY(undone.contains("DUE;VALUE=DATE:20250305\r\n"));
        QVERIFY(undone.contains("DTSTART;VALUE=DATE:20250305\r\n"));
    }

    // A file that holds several calendars (as some exports and merges write them) is edited
    // as one that holds a single calendar.
    void completingARecurringReminderInAFileOfSeveralCalendars()
    {
        // The two to-dos have different SEQUENCE numbers, 9 and 3, so the checks can tell which
        // one was edited.
        const QByteArray bytes = todo("other", "SUMMARY:Other\r\nSEQUENCE:9\r\n")
            + "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//Tasks 1.0//EN\r\nBEGIN:VTODO\r\nUID:weekly\r\n"
              "SUMMARY:Bins out\r\nSEQUENCE:3\r\nDTSTART;VALUE=DATE:20250305\r\nDUE;VALUE=DATE:20250305\r\n"
              "RRULE:FREQ=WEEKLY\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT15M\r\nDESCRIPTION:Bins\r\n"
              "END:VALARM\r\nEND:VTODO\r\nEND:VCALENDAR\r\n";
        write("home", "merged.ics", bytes);
        RemindersStore store(m_root.path());
        loadInto(store);
        // The dated to-do sorts before the undated one, although it comes second in the file.
        QCOMPARE(titles(store.items()), QStringList({"Bins out", "Other"}));
        store.complete(store.items().first(), fixedNow());
        const QByteArray moved = *AtomicFile::read(file("home", "merged.ics"));
        QVERIFY2(moved.contains("DUE;VALUE=DATE:20250312\r\n"), moved.constData());
        QVERIFY(!moved.contains("STATUS:COMPLETED"));
        // Raised from 3 by the one edit.
        QVERIFY(moved.contains("SEQUENCE:4\r\n"));
        QVERIFY(moved.contains("SEQUENCE:9\r\n")); // the other to-do is untouched
        QVERIFY2(propertiesBeforeAlarms(moved), moved.constData());
        // Both calendars must still be there after the rewrite; they are not merged into one.
        QCOMPARE(moved.count("BEGIN:VCALENDAR"), 2);

        // Reads the rewritten file from scratch, to show that both to-dos can still be parsed.
        RemindersStore fresh(m_root.path());
        loadInto(fresh);
        QCOMPARE(titles(fresh.items()), QStringList({"Bins out", "Other"}));
        // An all-day date comes back as local midnight.
        QCOMPARE(fresh.items().first().due, QDateTime(QDate(2025, 3, 12), QTime(0, 0)));
    }

    void snoozeSetsTheMinuteAndOneAlarm()
    {
        write("home", "foreign.ics", foreignTodo);
        write("home", "nodate.ics", todo("nodate", "SUMMARY:No date\r\n"));
        RemindersStore store(m_root.path());
        loadInto(store);
        // The odd 42 seconds show where the time is cut to the minute and where it is kept.
        const QDateTime now = fixedNow().addSecs(42);
        // A copy from before either edit: the dated to-do is first and the undated one last.
        const QList<Item> before = store.items();
        store.snooze(before.last(), 10, now);
        // In memory the due time keeps its seconds, 10:10:42.
        QCOMPARE(store.items().last().due, now.addSecs(600));
        QVERIFY(store.items().last().hasTime);
        QCOMPARE(titles(store.items()), titles(before)); // changed in place, not re-sorted
        const QByteArray snoozed = *AtomicFile::read(file("home", "nodate.ics"));
        // In the file the due time is cut to the minute: 10:10:42 in New York is written as
        // 14:10:00Z.
        QVERIFY(snoozed.contains("DUE:20250312T141000Z\r\n"));
        QCOMPARE(snoozed.count("BEGIN:VALARM"), 1);
        // The alarm keeps the full moment, so it rings ten minutes after the snooze and not 42
        // seconds early.
        QVERIFY(snoozed.contains("TRIGGER;VALUE=DATE-TIME:20250312T141042Z\r\n"));

        store.snooze(before.first(), 10, now);
        const QByteArray foreign = *AtomicFile::read(file("home", "foreign.ics"));
        QCOMPARE(foreign.count("BEGIN:VALARM"), 1); // the other program's alarm is replaced
        QVERIFY(!foreign.contains("TRIGGER:-PT15M"));
        // Only the alarm and the owned properties may differ; notes, categories and folded lines
        // stay as they were.
        QCOMPARE(foreignLines(foreign), foreignLines(foreignTodo));
        QVERIFY2(propertiesBeforeAlarms(foreign), foreign.constData());
    }

    // Sync tools and other clients pick the newer copy by these: every edit is a revision at
    // the moment it is made, and each one changes STATUS or DUE, so SEQUENCE goes up.
    void everyEditStampsARevision_data()
    {
        QTest::addColumn<QString>("edit");
        // Property lines the to-do has before the edit.
        QTest::addColumn<QByteArray>("extra");
        QTest::addColumn<QByteArray>("sequence");
        // Stamps from 2024, so any that are left unchanged stand out against the fixed "now".
        const QByteArray stamped = "DTSTAMP:20240101T000000Z\r\nLAST-MODIFIED:20240101T000000Z\r\nSEQUENCE:7\r\n";
        QTest::newRow("complete") << "complete" << stamped << QByteArray("SEQUENCE:8");
        // Without a SEQUENCE the count starts from 0, so the first edit writes 1.
        QTest::newRow("complete, no stamps yet") << "complete" << QByteArray() << QByteArray("SEQUENCE:1");
        QTest::newRow("complete a recurring one")
            << "complete" << stamped + "DUE;VALUE=DATE:20250305\r\nRRULE:FREQ=WEEKLY\r\n"
            << QByteArray("SEQUENCE:8");
        QTest::newRow("snooze") << "snooze" << stamped << QByteArray("SEQUENCE:8");
        // An undo is an edit too: completing raises 7 to 8 and undoing raises it to 9. Going back
        // to 7 would make the undone copy look older than the completed one.
        QTest::newRow("undo") << "undo" << stamped << QByteArray("SEQUENCE:9");
    }

    void everyEditStampsARevision()
    {
        QFETCH(QString, edit);
        QFETCH(QByteArray, extra);
        QFETCH(QByteArray, sequence);
        write("home", "a.ics", todo("a", "SUMMARY:A\r\n" + extra));
        RemindersStore store(m_root.path());
        loadInto(store);
        const QDateTime now = fixedNow();
        if (edit == "snooze") {
            store.snooze(store.items().first(), 10, now);
        } else if (edit == "undo") {
            // Completed a minute earlier, so stamps that match "now" can only come from the undo.
            store.complete(store.items().first(), now.addSecs(-60));
            store.undoComplete(now);
        } else {
            store.complete(store.items().first(), now);
        }
        const QByteArray ics = *AtomicFile::read(file("home", "a.ics"));
        // Exactly one of each: an old stamp must be replaced, not joined by a second one.
        QCOMPARE(ics.count("DTSTAMP:"), 1);
        QCOMPARE(ics.count("LAST-MODIFIED:"), 1);
        QCOMPARE(ics.count("SEQUENCE:"), 1);
        const QByteArray at = now.toUTC().toString("yyyyMMdd'T'HHmmss'Z'").toLatin1();
        QVERIFY2(ics.contains("DTSTAMP:" + at + "\r\n"), ics.constData());
        QVERIFY(ics.contains("LAST-MODIFIED:" + at + "\r\n"));
        // The line end is part of the match, so SEQUENCE:8 can't be found inside a longer number
        // such as 80.
        QVERIFY(ics.contains(sequence + "\r\n"));
    }

    // The file goes away after the load, so the store still shows an item it can no longer edit.
    void aReminderDeletedElsewhereIsLeftAlone()
    {
        write("home", "a.ics", todo("a", "SUMMARY:A\r\n"));
        RemindersStore store(m_root.path());
        loadInto(store);
        // No reload is awaited after this, so the edits below work from the old list.
        QVERIFY(QFile::remove(file("home", "a.ics")));
        store.complete(store.items().first());
        store.snooze(store.items().first(), 10);
        // Nothing was written, so there must be nothing to undo. The item also stays listed until
        // a reload finds it gone.
        QCOMPARE(store.justCompleted(), std::nullopt);
        QCOMPARE(titles(store.items()), QStringList({"A"}));
    }

    void add_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("message");
        QTest::newRow("timed") << "call mom tomorrow at 5pm" << true << "Added · tomorrow";
        QTest::newRow("in hours") << "stretch in 3 hours" << true << "Added · in 3 hours";
        // Friday of the fixed week. The date is spelled out here, while nearer ones are put as
        // "tomorrow" or "in 3 hours".
        QTest::newRow("all-day") << "pay rent friday" << true << "Added · Mar 14, 2025";
        QTest::newRow("no date") << "buy milk" << true << "Added";
        // Nothing is added, and the message tells the user what to do.
        QTest::newRow("blank") << "   " << false << "Type what to remember.";
    }

    void add()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(QString, message);
        RemindersStore store(m_root.path());
        // Access is checked before the text is: the blank row gets this message too.
        QCOMPARE(store.add(text).message, QStringLiteral("Allow Reminders access first."));
        loadInto(store);
        // No list is named, so the default is used. The 42 seconds matter to the "in hours" row
        // below.
        const auto result = store.add(text, std::nullopt, fixedNow().addSecs(42));
        QCOMPARE(result.ok, ok);
        QCOMPARE(result.message, message);
        // A timed reminder is due on the minute; its alarm rings at the moment meant.
        if (QTest::currentDataTag() == QLatin1String("in hours")) {
            // The file name is made by the store, so it is looked up; value(0) gives an empty name
            // if there is none.
            const QString added = QDir(m_root.path() + "/Reminders").entryList({"*.ics"}).value(0);
            const QByteArray ics = *AtomicFile::read(m_root.path() + "/Reminders/" + added);
            // Three hours after 10:00:42 is 13:00:42 in New York; the due time drops the seconds,
            // giving 17:00:00Z.
            QVERIFY2(ics.contains("DUE:20250312T170000Z\r\n"), ics.constData());
            QVERIFY(ics.contains("TRIGGER;VALUE=DATE-TIME:20250312T170042Z\r\n"));
        }
        // With no list yet, the first add makes one.
        QCOMPARE(QDir(m_root.path() + "/Reminders").exists(), ok);
    }

    void addGoesToTheChosenOrDefaultList()
    {
        // Folder names and titles sort in opposite ways here: "a-lists" comes before "b-lists",
        // and so does "Errands" before "Zeta", but only the folder name picks a list.
        write("b-lists", "x.ics", todo("x", "SUMMARY:x\r\n"), "Zeta");
        write("a-lists", "y.ics", todo("y", "SUMMARY:y\r\n"), "Errands");
        // An empty folder, which must not become the default while another list has to-dos.
        QDir().mkpath(m_root.path() + "/a-empty");
        RemindersStore store(m_root.path());
        loadInto(store);
        QSignalSpy loaded(&store, &RemindersStore::loaded);
        QVERIFY(store.add("buy milk", QStringLiteral("b-lists")).ok);
        // An unknown list is no error: the to-do goes to the default list.
        QVERIFY(store.add("buy bread", QStringLiteral("no-such-list")).ok);
        QVERIFY(loaded.wait(5000));
        // The one written above and the one added.
        QCOMPARE(QDir(m_root.path() + "/b-lists").entryList({"*.ics"}).size(), 2);
        QCOMPARE(QDir(m_root.path() + "/a-lists").entryList({"*.ics"}).size(), 2); // "Errands" sorts first
        QCOMPARE(QDir(m_root.path() + "/a-empty").entryList({"*.ics"}).size(), 0);
    }

    // A calendar of events alone is no reminder list: no chip, and no new to-do lands in it.
    void onlyCollectionsForToDosAreLists()
    {
        const QByteArray event = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:m1\r\nSUMMARY:Standup\r\n"
                                 "DTSTART:20250312T150000Z\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
        write("a-meetings", "m1.ics", event, "Meetings");
        write("home", "h.ics", todo("h", "SUMMARY:h\r\n"), "Home");
        // It holds only an event, like "a-meetings", but the file written next says it takes
        // to-dos as well, and that makes it a list.
        write("declared", "m2.ics", event, "Declared");
        QVERIFY(AtomicFile::write(file("declared", "supported-components"), "VEVENT,VTODO"));
        // An empty folder that declares nothing counts as a list, under its folder name.
        QDir().mkpath(m_root.path() + "/new");
        QVERIFY(QDir().mkpath(m_root.path() + "/events-only"));
        // Empty as well, but declared for events alone, so it is no list.
        QVERIFY(AtomicFile::write(file("events-only", "supported-components"), "VEVENT"));
        RemindersStore store(m_root.path());
        QSignalSpy loaded(&store, &RemindersStore::loaded);
        store.requestAccess();
        // The store has no lists loaded yet, so add() must find out by itself that "a-meetings"
        // takes no to-dos and choose another list.
        QVERIFY(store.add("first thing", QStringLiteral("a-meetings")).ok); // before the load came back
        QCOMPARE(QDir(m_root.path() + "/a-meetings").entryList({"*.ics"}).size(), 1);
        QVERIFY(loaded.wait(5000));
        QStringList lists;
        for (const RemindersStore::List& l : store.lists())
            lists << l.title;
        // Neither "a-meetings" nor "events-only" appears.
        QCOMPARE(lists, QStringList({"Declared", "Home", "new"}));
        QVERIFY(store.add("buy milk", QStringLiteral("a-meetings")).ok);
        QCOMPARE(QDir(m_root.path() + "/a-meetings").entryList({"*.ics"}).size(), 1);
        // Its own to-do and both added ones. "Declared" comes first in lists(), but "Home" is the
        // one that already held a to-do.
        QCOMPARE(QDir(m_root.path() + "/home").entryList({"*.ics"}).size(), 3);
    }

    // Lets an independent parser read the file, so a mistake the store makes alike in writing and
    // reading can't go unseen.
    void addedReminderIsAToDoOtherReadersParse()
    {
        // Any result but 0 counts, whether the import fails or Python can't be started at all.
        if (QProcess::execute("/usr/bin/python3", {"-c", "import icalendar"}) != 0)
            HALVANE_CANT_RUN("python3-icalendar is not installed (scripts/deps installs it)");
        RemindersStore store(m_root.path());
        loadInto(store);
        // Commas and semicolons must be escaped in iCalendar text, and quotes must not be, so the
        // title holds all three.
        QVERIFY(store.add("Ring \"Bob\", the plumber; ask about pipes tomorrow at 5pm", std::nullopt, fixedNow()).ok);
        const QStringList files = QDir(m_root.path() + "/Reminders").entryList({"*.ics"});
        QCOMPARE(files.size(), 1);
        QProcess python;
        // Prints the title, the due time, the status and each alarm's trigger, one to a line, in
        // the order the expected list has them.
        python.start("/usr/bin/python3", {"-c", "import sys, icalendar\n"
                                                "cal = icalendar.Calendar.from_ical(open(sys.argv[1], 'rb').read())\n"
                                                "for c in cal.walk('VTODO'):\n"
                                                "    print(c['SUMMARY'])\n"
                                                "    print(c.decoded('DUE').isoformat())\n"
                                                "    print(c['STATUS'])\n"
                                                "    for a in c.walk('VALARM'): print(a.decoded('TRIGGER').isoformat())\n",
                                          m_root.path() + "/Reminders/" + files.first()});
        QVERIFY(python.waitForFinished(10000));
        QCOMPARE(python.exitCode(), 0);
        const QStringList lines = QString::fromUtf8(python.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        // 17:00 on 13 March in New York is 21:00 UTC. The alarm is at the same moment, since a
        // clock time has no odd seconds to drop.
        QCOMPARE(lines, QStringList({"Ring \"Bob\", the plumber; ask about pipes", "2025-03-13T21:00:00+00:00", "NEEDS-ACTION", "2025-03-13T21:00:00+00:00"}));
    }

    // A new reminder is the user's data: its bytes are on the disk before its name points at them.
    void addedReminderIsOnTheDiskBeforeItIsNamed()
    {
        RemindersStore store(m_root.path());
        loadInto(store);
        bool added = false;
        // during() hands back the recorded calls, so the result of add() leaves through a captured
        // variable. The load is done beforehand and stays out of the record.
        const QStringList calls = DiskOrder::during([&] { added = store.add("water the plants", std::nullopt, fixedNow()).ok; });
        QVERIFY(added);
        const QStringList files = QDir(m_root.path() + "/Reminders").entryList({"*.ics"});
        QCOMPARE(files.size(), 1);
        // The file's name is known only afterwards, from the folder; it is then looked for in the
        // recorded calls.
        QVERIFY2(DiskOrder::flushedBeforeNamed(calls, files.first()), qPrintable(calls.join(", ")));
    }

    void fileNamesComeSafelyFromUids_data()
    {
        QTest::addColumn<QString>("uid");
        // Whether the uid itself is used as the file name; otherwise another name must be made.
        QTest::addColumn<bool>("kept");
        QTest::newRow("uuid") << "0F8E3C1A-6B7D-4E2F-9A1B-2C3D4E5F6A7B" << true;
        QTest::newRow("with at") << "1234@example.com" << true;
        // As a file name this would lead out of the list's folder.
        QTest::newRow("slash") << "../../etc/passwd" << false;
        QTest::newRow("leading dot") << ".hidden" << false;
        QTest::newRow("space") << "a b" << false;
        // It would give the bare name ".ics", which starts with a dot and so is a hidden file.
        QTest::newRow("empty") << "" << false;
    }

    void fileNamesComeSafelyFromUids()
    {
        QFETCH(QString, uid);
        QFETCH(bool, kept);
        const QString name = Calendars::fileNameFor(uid);
        // These three checks hold for each row, whether the uid was kept or replaced.
        QVERIFY(name.endsWith(".ics"));
        QVERIFY(!name.contains('/'));
        QVERIFY(!name.startsWith('.'));
        // Works both ways: a good uid must be kept, and a bad one must give some other name.
        QCOMPARE(name == uid + ".ics", kept);
    }

    void openUsesTheLinkOrTheFile()
    {
        write("home", "a.ics", todo("a", "SUMMARY:A\r\nURL:https://example.com/a\r\n"));
        // The link is not a web address, so it must not be passed on; the to-do's own file is
        // opened instead.
        write("home", "b.ics", todo("b", "SUMMARY:B\r\nURL:javascript:alert(1)\r\n"));
        RemindersStore store(m_root.path());
        QList<QUrl> opened;
        // The store only asks for an address to be opened, so the test can collect the requests
        // without starting any program.
        QObject::connect(&store, &RemindersStore::openRequested, [&](const QUrl& url) { opened << url; });
        loadInto(store);
        for (const Item& i : store.items())
            store.open(i);
        // In the order of the items, A before B: the web link as it stands, then the local file in
        // place of the script link.
        QCOMPARE(opened, QList<QUrl>({QUrl("https://example.com/a"), QUrl::fromLocalFile(file("home", "b.ics"))}));
    }
};

HALVANE_TEST_MAIN(TestReminders)
#include "tst_reminders.moc"
