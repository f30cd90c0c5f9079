#include "TestHome.h"

#include "Platform/Calendar/Calendars.h"
#include "Platform/Calendar/ICalEdit.h"
#include "Platform/Calendar/ICalRead.h"
#include "Support/AtomicFile.h"
#include "Support/WorkPool.h"
#include "Widgets/CalendarStore.h"

#include <QThreadPool>

#include <ctime>

namespace {

const QString fixtures = TestPaths::fixture("/calendars");

// Monday 10 March 2025, 08:30 in New York, the day after the clocks went forward.
QDateTime fixedNow() { return QDateTime(QDate(2025, 3, 10), QTime(8, 30)); }

QByteArray eventText(const QString& uid, const QDateTime& start, const QDateTime& end)
{
    const auto utc = [](const QDateTime& t) { return t.toUTC().toString("yyyyMMdd'T'HHmmss'Z'").toLatin1(); };
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//EN\r\nBEGIN:VEVENT\r\nUID:" + uid.toUtf8()
        + "\r\nSUMMARY:" + uid.toUtf8() + "\r\nDTSTART:" + utc(start) + "\r\nDTEND:" + utc(end)
        + "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
}

} // namespace

class TestCalendar : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        qputenv("TZ", "America/New_York");
        tzset();
    }

    void windowOfTheFixtureCalendars()
    {
        const QList<CalendarStore::Event> events = CalendarStore::read(fixtures, fixedNow());
        QStringList titles;
        for (const auto& e : events)
            titles << e.title;
        // Breakfast ended, lunch tomorrow starts after noon, the cancelled meeting and the
        // overridden and excluded standups are gone; the running gym session stays.
        QCOMPARE(titles, QStringList({"Untitled", "Gym", "Standup (moved)", "Call with Tokyo", "Review with Berlin", "Dentist"}));
        QVERIFY(events[0].allDay);
        QCOMPARE(events[0].start, QDateTime(QDate(2025, 3, 10), QTime(0, 0)));
        QCOMPARE(events[0].end, QDateTime(QDate(2025, 3, 11), QTime(0, 0)));
        QCOMPARE(events[0].color, QColor(0x0A, 0x84, 0xFF)); // a list without a colour file
        QCOMPARE(events[2].start, QDateTime(QDate(2025, 3, 10), QTime(10, 0)));
        QCOMPARE(events[2].color, QColor("#FF9500"));
        // Time zones: midnight in Tokyo and 17:00 in a zone known only by its VTIMEZONE.
        QCOMPARE(events[3].start.toUTC(), QDateTime(QDate(2025, 3, 10), QTime(15, 0), Qt::UTC));
        QCOMPARE(events[4].start.toUTC(), QDateTime(QDate(2025, 3, 10), QTime(16, 0), Qt::UTC));
        QCOMPARE(events[3].joinURL, QUrl("https://zoom.us/j/111")); // URL before notes
        QCOMPARE(events[4].joinURL, QUrl("https://company.webex.com/meet/x")); // ends before ">"
        QCOMPARE(events[1].joinURL, std::nullopt); // http only
        QCOMPARE(events[5].joinURL, std::nullopt); // the service's name elsewhere in an address
        QCOMPARE(events[2].id, QStringLiteral("standup-1/2025-03-10T14:00:00Z"));
    }

    void dailyMeetingAcrossDaylightSaving()
    {
        const auto bytes = AtomicFile::read(fixtures + "/work/standup.ics");
        QVERIFY(bytes);
        const auto occurrences = ICalRead::events(*bytes, QDateTime(QDate(2025, 3, 8), QTime(0, 0)),
                                                  QDateTime(QDate(2025, 3, 13), QTime(0, 0)));
        QStringList seen;
        for (const auto& o : occurrences)
            seen << o.start.toUTC().toString("MM-dd HH:mm") + ' ' + o.summary;
        seen.sort();
        // 09:00 local stays 09:00 after the change; the 10th moved to 10:00; the 11th is excluded.
        QCOMPARE(seen, QStringList({"03-08 14:00 Standup", "03-09 13:00 Standup", "03-10 14:00 Standup (moved)", "03-12 13:00 Standup"}));
    }

    // RDATE adds dates to a rule or to DTSTART alone: date-times in the start's zone, whole days,
    // and periods that keep their own length; EXDATE takes one out, and a date that the rule
    // gives too counts once.
    void extraDatesOfAnEvent()
    {
        const auto bytes = AtomicFile::read(TestPaths::fixture("/extra-dates/work/extra-dates.ics"));
        QVERIFY(bytes);
        QStringList seen;
        for (const auto& o : ICalRead::events(*bytes, QDateTime(QDate(2025, 3, 1), QTime(0, 0)),
                                              QDateTime(QDate(2025, 4, 10), QTime(0, 0)))) {
            const QString span = o.allDay ? QStringLiteral("all day")
                                          : o.start.toUTC().toString("HH:mm") + "–" + o.end.toUTC().toString("HH:mm");
            seen << o.start.toString("MM-dd") + ' ' + span + ' ' + o.summary;
        }
        seen.sort();
        QCOMPARE(seen, QStringList({"03-01 all day Office closed", "03-03 14:00–15:00 Board meeting", "03-10 18:00–19:00 Board meeting", "03-10 all day Office closed", "03-11 15:00–17:30 Board meeting", "03-13 15:00–15:45 Board meeting", "03-17 all day Office closed", "04-07 13:00–14:00 Board meeting"}));

        // Today shows them as it shows any other occurrence.
        QStringList today;
        for (const auto& e : CalendarStore::read(TestPaths::fixture("/extra-dates"), fixedNow()))
            today << e.start.toLocalTime().toString("MM-dd HH:mm") + ' ' + e.title;
        QCOMPARE(today, QStringList({"03-10 00:00 Office closed", "03-10 14:00 Board meeting", "03-11 11:00 Board meeting"}));
    }

    void occurrencesOfOneEventHaveTheirOwnIds()
    {
        QTemporaryDir root;
        QDir().mkpath(root.path() + "/cal");
        const QDateTime now = fixedNow();
        const QByteArray daily = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:hourly\r\n"
                                 "DTSTART:20250310T130000Z\r\nDURATION:PT30M\r\nRRULE:FREQ=HOURLY;COUNT=5\r\n"
                                 "END:VEVENT\r\nEND:VCALENDAR\r\n";
        QVERIFY(AtomicFile::write(root.path() + "/cal/hourly.ics", daily));
        const auto events = CalendarStore::read(root.path(), now);
        QCOMPARE(events.size(), 5);
        QSet<QString> ids;
        for (const auto& e : events)
            ids.insert(e.id);
        QCOMPARE(ids.size(), 5);
        QCOMPARE(events[0].end, events[0].start.addSecs(1800));
    }

    void windowEdges()
    {
        QTemporaryDir root;
        QDir().mkpath(root.path() + "/cal");
        const QDateTime now = fixedNow();
        const QDateTime dayStart(now.date(), QTime(0, 0));
        auto add = [&](const QString& uid, const QDateTime& start, const QDateTime& end) {
            QVERIFY(AtomicFile::write(root.path() + "/cal/" + uid + ".ics", eventText(uid, start, end)));
        };
        add("a-ended-a-second-ago", now.addSecs(-600), now.addSecs(-1));
        add("b-running", now.addSecs(-3 * 3600), now.addSecs(600));
        add("c-at-35h", dayStart.addSecs(35 * 3600), dayStart.addSecs(35 * 3600 + 60));
        add("d-at-37h", dayStart.addSecs(37 * 3600), dayStart.addSecs(37 * 3600 + 60));
        add("e-same-start", now.addSecs(3600), now.addSecs(7200));
        add("f-same-start", now.addSecs(3600), now.addSecs(5400));
        QStringList titles;
        for (const auto& e : CalendarStore::read(root.path(), now))
            titles << e.title;
        QCOMPARE(titles, QStringList({"b-running", "e-same-start", "f-same-start", "c-at-35h"}));

        for (int i = 0; i < 15; ++i)
            add(QStringLiteral("g%1").arg(i, 2, 10, QChar('0')), now.addSecs(7200 + 60 * i), now.addSecs(9000 + 60 * i));
        const auto capped = CalendarStore::read(root.path(), now);
        QCOMPARE(capped.size(), CalendarStore::maxEvents);
        QCOMPARE(capped.last().title, QStringLiteral("g08"));
    }

    // A zone whose rule moves its offset every second, minute or hour (from 1601, as some
    // calendar programs write their zones) is read at the offset of its observances' onsets.
    // Expanded whole, such a rule never ends: a regression hangs until the test times out.
    void zoneRulesFinerThanADayAreRefused_data()
    {
        QTest::addColumn<QString>("file");
        for (const char* name : {"secondly", "minutely", "hourly"})
            QTest::newRow(name) << TestPaths::fixture("/spinning-zones/%1.ics").arg(name);
    }

    void zoneRulesFinerThanADayAreRefused()
    {
        QFETCH(QString, file);
        const auto bytes = AtomicFile::read(file);
        QVERIFY(bytes);
        const auto events = ICalRead::events(*bytes, fixedNow(), fixedNow().addDays(1));
        QCOMPARE(events.size(), 1);
        QCOMPARE(events[0].start, QDateTime(QDate(2025, 3, 10), QTime(16, 0), Qt::UTC));
        const auto todos = ICalRead::todos(*bytes);
        QCOMPARE(todos.size(), 1);
        QCOMPARE(todos[0].due.value_or(QDateTime()), QDateTime(QDate(2025, 3, 11), QTime(8, 0), Qt::UTC));
        // Completing the daily to-do moves it on in the same zone, which it keeps.
        const auto done = ICalEdit::complete(*bytes, todos[0].uid, fixedNow());
        QVERIFY(done);
        QVERIFY2(done->contains("DUE;TZID=Spinning Standard Time:20250312T090000\r\n"), done->constData());
    }

    void joinURL_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("notes");
        QTest::addColumn<QString>("expected");
        QTest::newRow("url wins over notes") << "https://zoom.us/j/1"
                                             << ""
                                             << "https://meet.google.com/x"
                                             << "https://zoom.us/j/1";
        QTest::newRow("location before notes") << ""
                                               << "https://whereby.com/room"
                                               << "https://zoom.us/j/1"
                                               << "https://whereby.com/room";
        QTest::newRow("bracket ends it") << ""
                                         << "Room 4"
                                         << "Join <https://meet.google.com/abc-defg>"
                                         << "https://meet.google.com/abc-defg";
        QTest::newRow("quote ends it") << ""
                                       << ""
                                       << "href=\"https://around.co/r/1\""
                                       << "https://around.co/r/1";
        QTest::newRow("subdomain") << ""
                                   << ""
                                   << "https://acme.zoom.us/j/9?pwd=x"
                                   << "https://acme.zoom.us/j/9?pwd=x";
        QTest::newRow("teams") << ""
                               << ""
                               << "https://teams.microsoft.com/l/meetup-join/1"
                               << "https://teams.microsoft.com/l/meetup-join/1";
        QTest::newRow("http") << "http://zoom.us/j/1"
                              << ""
                              << ""
                              << "";
        QTest::newRow("name in the path") << ""
                                          << ""
                                          << "https://evil.example/zoom.us/j/1"
                                          << "";
        QTest::newRow("name as a prefix") << ""
                                          << ""
                                          << "https://zoom.us.evil.example/j/1"
                                          << "";
        QTest::newRow("look-alike") << ""
                                    << ""
                                    << "https://notzoom.us/j/1"
                                    << "";
        QTest::newRow("second link counts") << "https://example.com/doc"
                                            << ""
                                            << "https://webex.com/m/1"
                                            << "https://webex.com/m/1";
        QTest::newRow("none") << ""
                              << "Room 4"
                              << "Agenda attached"
                              << "";
    }

    void joinURL()
    {
        QFETCH(QString, url);
        QFETCH(QString, location);
        QFETCH(QString, notes);
        QFETCH(QString, expected);
        const auto link = CalendarStore::joinURL(url, location, notes);
        QCOMPARE(link ? link->toString() : QString(), expected);
    }

    void storeLoadsOffTheMainThreadAndFollowsTheFolder()
    {
        // One thread for the app's work, as busy as on a small machine: a load running there
        // must not wait for work queued behind itself.
        WorkPool::shared()->setMaxThreadCount(1);
        QTemporaryDir root;
        QDir().mkpath(root.path() + "/cal");
        const QDateTime now = QDateTime::currentDateTime();
        QVERIFY(AtomicFile::write(root.path() + "/cal/one.ics", eventText("one", now.addSecs(600), now.addSecs(1200))));
        CalendarStore store(root.path());
        QVERIFY(!store.authorized());
        store.start();
        QVERIFY(store.authorized());
        QTRY_COMPARE(store.events().size(), 1);
        // Another program adds an event: the folder watch reloads.
        QVERIFY(AtomicFile::write(root.path() + "/cal/two.ics", eventText("two", now.addSecs(60), now.addSecs(120))));
        QTRY_COMPARE(store.events().size(), 2);
        QCOMPARE(store.events().first().title, QStringLiteral("two"));
        // Two loads in a row: the newest one's answer is what stays.
        QVERIFY(QFile::remove(root.path() + "/cal/one.ics"));
        store.load();
        store.load();
        QTRY_COMPARE(store.events().size(), 1);
    }

    // No calendar folder yet when the app starts: the first collection a sync tool writes shows.
    void followsAFolderMadeLater()
    {
        QTemporaryDir home;
        const QString root = home.path() + "/calendars";
        CalendarStore store(root);
        store.start();
        QTRY_VERIFY(store.authorized());
        const QDateTime now = QDateTime::currentDateTime();
        QVERIFY(QDir().mkpath(root + "/synced"));
        QVERIFY(AtomicFile::write(root + "/synced/a.ics", eventText("a", now.addSecs(600), now.addSecs(1200))));
        QTRY_COMPARE(store.events().size(), 1);
    }
};

HALVANE_TEST_MAIN(TestCalendar)
#include "tst_calendar.moc"
