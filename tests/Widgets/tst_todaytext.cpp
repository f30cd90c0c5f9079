/*
 * Compares the wording of due dates and event times with tables of expected strings. The current
 * moment, the time zone and the locale are all passed in as fixed values, so the results don't
 * depend on the machine's clock or settings. Each row leads to one call whose result goes through
 * plain() before it is compared; event rows also check live() against the same moment.
 */
#include "TestHome.h"

#include "Widgets/TodayText.h"

namespace {

const QTimeZone zone("America/New_York");
const QLocale english(QLocale::English, QLocale::UnitedStates);

// Wednesday 11 March 2026, 10:10 in New York.
QDateTime at(int day, int hour, int minute = 0) { return QDateTime(QDate(2026, 3, day), QTime(hour, minute), zone); }
// Uses the zone defined above: globals in one source file are initialised from top to bottom, so
// it must stay below it.
const QDateTime now = at(11, 10, 10);

// ICU puts a narrow no-break space before "AM"/"PM"; the tables read better with plain spaces.
QString plain(QString text) { return text.replace(QChar(0x202F), u' '); }

} // namespace

class TestTodayText : public QObject {
    Q_OBJECT

private slots:
    void dueText_data()
    {
        QTest::addColumn<QDateTime>("due");
        QTest::addColumn<bool>("hasTime");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("expected");

        QTest::newRow("today timed: the time alone") << at(11, 17) << true << "en_US"
                                                     << "5:00 PM";
        // All-day dates are built without the zone, as midnight in the machine's own time. Their
        // date has to be taken as it stands: on a machine set to UTC this moment is 20:00 on 10
        // March in New York, and converting it would give "Yesterday".
        QTest::newRow("today all-day") << QDateTime(QDate(2026, 3, 11), QTime(0, 0)) << false << "en_US"
                                       << "Today";
        QTest::newRow("tomorrow timed") << at(12, 17) << true << "en_US"
                                        << "Tomorrow 5:00 PM";
        QTest::newRow("tomorrow all-day") << QDateTime(QDate(2026, 3, 12), QTime(0, 0)) << false << "en_US"
                                          << "Tomorrow";
        QTest::newRow("yesterday all-day") << QDateTime(QDate(2026, 3, 10), QTime(0, 0)) << false << "en_US"
                                           << "Yesterday";
        QTest::newRow("yesterday timed") << at(10, 9, 5) << true << "en_US"
                                         << "Yesterday 9:05 AM";
        QTest::newRow("another day timed") << at(9, 17) << true << "en_US"
                                           << "Mon, Mar 9 5:00 PM";
        QTest::newRow("another day all-day") << QDateTime(QDate(2026, 3, 20), QTime(0, 0)) << false << "en_US"
                                             << "Fri, Mar 20";
        // Just after midnight in New York is still the evening before in UTC: the zone decides the day.
        QTest::newRow("the zone's day, not UTC's") << at(12, 0, 30) << true << "en_US"
                                                   << "Tomorrow 12:30 AM";
        // The same moment as "another day timed", so only the locale accounts for the day before
        // the month and the 24-hour clock.
        QTest::newRow("German order") << at(9, 17) << true << "de_DE"
                                      << "Mo., 9. März 17:00";
    }

    void dueText()
    {
        QFETCH(QDateTime, due);
        QFETCH(bool, hasTime);
        QFETCH(QString, locale);
        QFETCH(QString, expected);
        QCOMPARE(plain(TodayText::dueText(due, hasTime, now, zone, QLocale(locale))), expected);
    }

    void timeText_data()
    {
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        QTest::addColumn<bool>("allDay");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("live");

        QTest::newRow("running") << at(11, 10) << at(11, 10, 30) << false << "10:00 AM – 10:30 AM · now" << true;
        // From 10:10 to 10:35 is 25 minutes.
        QTest::newRow("later today") << at(11, 10, 35) << at(11, 11) << false << "10:35 AM – 11:00 AM · in 25m" << false;
        // Ends exactly at the current moment, which no longer counts as running: the end is
        // exclusive.
        QTest::newRow("ended") << at(11, 9) << at(11, 10, 10) << false << "9:00 AM – 10:10 AM" << false;
        // From 10:10 to 9:00 the next day is 22 h 50 min. The day is named once, before the start.
        QTest::newRow("tomorrow morning") << at(12, 9) << at(12, 9, 30) << false << "Tomorrow 9:00 AM – 9:30 AM · in 22h 50m" << false;
        // Spans the current moment, yet an all-day event is neither marked "now" nor live.
        QTest::newRow("all day") << at(11, 0) << at(12, 0) << true << "All day" << false;
        // An event that began on an earlier day shows only its start time, without the "Yesterday"
        // a due date would get.
        QTest::newRow("began yesterday, still running") << at(10, 22) << at(11, 11) << false << "10:00 PM – 11:00 AM · now" << true;
    }

    void timeText()
    {
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        QFETCH(bool, allDay);
        QFETCH(QString, expected);
        QFETCH(bool, live);
        CalendarStore::Event event;
        event.start = start;
        event.end = end;
        event.allDay = allDay;
        QCOMPARE(plain(TodayText::timeText(event, now, zone, english)), expected);
        // The rows expect live() to be true exactly where the text ends in "now", so the two must
        // agree on when an event runs.
        QCOMPARE(TodayText::live(event, now), live);
    }
};

HALVANE_TEST_MAIN(TestTodayText)
#include "tst_todaytext.moc"
