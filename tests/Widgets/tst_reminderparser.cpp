/*
 * Feeds ReminderParser::parse a table of typed phrases and checks the title that is left, the due
 * date and whether that date carries a time of day. parse_data() builds the rows and parse() runs
 * once for each of them. Each row brings its own "now", so the results don't hang on the real
 * clock. All times are local, so initTestCase() has to set the time zone before the rows are
 * built. defaultsTable() pins the guessed hours that many expected dates rest on.
 */
#include "TestHome.h"

#include "Widgets/ReminderParse/DateRecogniser.h"
#include "Widgets/ReminderParse/ReminderParser.h"

#include <ctime>

// Wednesday 12 March 2025, 10:00 in New York.
static QDateTime fixedNow() { return QDateTime(QDate(2025, 3, 12), QTime(10, 0)); }

// Holds no state of its own: a row carries all that parse() needs, so rows can be added or moved
// freely.
class TestReminderParser : public QObject {
    Q_OBJECT

private slots:
    // Runs before parse_data(), so each QDateTime built there is read in this zone.
    void initTestCase()
    {
        // tzset() makes the C library take up the changed TZ; setting the variable alone is not
        // sure to reach later local time conversions.
        qputenv("TZ", "America/New_York");
        tzset();
    }

    // The guesses the recogniser makes where the words leave a choice.
    void defaultsTable()
    {
        // A change to one of these values shifts rows below: "in the afternoon" expects 15:00,
        // "this evening" 18:00 and "tonight" 20:00.
        constexpr auto d = DateRecogniser::defaults;
        QVERIFY(d.pastTimeMeansTomorrow);
        QVERIFY(d.bareWeekdayTodayIsToday);
        QCOMPARE(d.morningHour, 9);
        QCOMPARE(d.afternoonHour, 15);
        QCOMPARE(d.eveningHour, 18);
        QCOMPARE(d.tonightHour, 20);
        // Bare hours up to this one are read as afternoon or evening: "at 3" gives 15:00 and "at
        // 7" gives 19:00, while "at 9" stays 09:00.
        QCOMPARE(d.lastPmHour, 7);
    }

    void parse_data()
    {
        QTest::addColumn<QString>("input");
        // What is left of the input once the date words and the connector before them are cut.
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("date"); // "yyyy-MM-dd HH:mm", empty for none
        // Tells a day without a time from a real midnight, since both are written 00:00 in the
        // date column: "pay rent friday" is false, "backup 12am" is true.
        QTest::addColumn<bool>("hasTime");
        QTest::addColumn<QDateTime>("now");
        // The texts go through fromUtf8 because one input holds an en dash.
        auto rowAt = [](const QDateTime& now, const char* name, const char* in, const char* title, const char* date,
                        bool timed) {
            QTest::newRow(name) << QString::fromUtf8(in) << QString::fromUtf8(title) << QString(date) << timed << now;
        };
        // Most phrases are said at the fixed Wednesday, 10:00; rowAt is for those whose result
        // turns on another moment.
        auto row = [&](const char* name, const char* in, const char* title, const char* date, bool timed) {
            rowAt(fixedNow(), name, in, title, date, timed);
        };
        // Everyday phrasings.
        row("day and time", "call mom tomorrow at 5pm", "call mom", "2025-03-13 17:00", true);
        row("weekday", "pay rent friday", "pay rent", "2025-03-14 00:00", false);
        // "by" goes with the date; a connector inside the title, as "at" in "meet at the cafe
        // friday", stays.
        row("trailing connector", "pay rent by friday", "pay rent", "2025-03-14 00:00", false);
        row("time only", "call mom at 5pm", "call mom", "2025-03-12 17:00", true);
        row("comma trimmed", "Dentist, tomorrow 9am", "Dentist", "2025-03-13 09:00", true);
        row("tonight", "submit report tonight", "submit report", "2025-03-12 20:00", true);
        row("no date", "buy milk", "buy milk", "", false);
        // Cutting the date would leave nothing, so the whole input serves as the title.
        row("only a date", "tomorrow at 5pm", "tomorrow at 5pm", "2025-03-13 17:00", true);
        row("inner connector stays", "meet at the cafe friday", "meet at the cafe", "2025-03-14 00:00", false);
        // Cutting from the middle leaves two runs of spaces side by side, which must come out as
        // one space.
        row("space runs", "call bob   tomorrow   about taxes", "call bob about taxes", "2025-03-13 00:00", false);
        row("empty", "", "", "", false);
        row("blank", "  \n ", "", "", false);
        // The last date wins and only its words are cut, so the earlier "today at 5pm" stays in
        // the title.
        row("last match only", "call mom today at 5pm and tomorrow at 6pm", "call mom today at 5pm and",
            "2025-03-13 18:00", true);
        row("en dash trimmed", "email – tomorrow", "email", "2025-03-13 00:00", false);
        row("case", "Pay Rent FRIDAY", "Pay Rent", "2025-03-14 00:00", false);
        // Times.
        row("bare hour past", "standup at 9", "standup", "2025-03-13 09:00", true);
        // 3 is read as 15:00, still ahead of 10:00, so it stays today. The 9 in the row above is
        // 09:00, already past, and moves to the 13th.
        row("bare hour afternoon", "nap at 3", "nap", "2025-03-12 15:00", true);
        row("past clock", "gym 7:30am", "gym", "2025-03-13 07:30", true);
        row("24h clock", "deploy 17:45", "deploy", "2025-03-12 17:45", true);
        row("dotted pm", "call 5 p.m.", "call", "2025-03-12 17:00", true);
        // 12am is hour 0, which today has already passed, so it becomes the start of the 13th.
        row("12am", "backup 12am", "backup", "2025-03-13 00:00", true);
        row("noon", "lunch noon", "lunch", "2025-03-12 12:00", true);
        row("midnight", "party midnight", "party", "2025-03-13 00:00", true);
        row("evening", "walk this evening", "walk", "2025-03-12 18:00", true);
        // "morning" stands for 09:00, an hour gone at 10:00, so tomorrow's is meant.
        row("morning passed", "call morning", "call", "2025-03-13 09:00", true);
        row("afternoon", "tea in the afternoon", "tea", "2025-03-12 15:00", true);
        // Said late: a time already past today moves on unless the words named the day.
        const QDateTime wednesdayNight(QDate(2025, 3, 12), QTime(21, 31));
        // A Saturday, so that "Saturday" in the rows below names the current day.
        const QDateTime saturdayNight(QDate(2025, 3, 15), QTime(21, 31));
        // 20:00 has passed at 21:31, yet "tonight" can't move to tomorrow evening: it takes the
        // next full hour, 22:00.
        rowAt(wednesdayNight, "tonight after its hour", "submit report tonight", "submit report", "2025-03-12 22:00",
              true);
        // The next full hour after 23:10 is midnight, so the date rolls over to the 13th.
        rowAt(QDateTime(QDate(2025, 3, 12), QTime(23, 10)), "tonight in its last hour", "submit report tonight",
              "submit report", "2025-03-13 00:00", true);
        // 19:00 is past at 21:31, so the bare weekday moves on a whole week, from the 15th to the
        // 22nd.
        rowAt(saturdayNight, "weekday today, time past", "dinner with Sam on Saturday at 7", "dinner with Sam",
              "2025-03-22 19:00", true);
        rowAt(QDateTime(QDate(2025, 3, 15), QTime(10, 0)), "weekday today, time ahead",
              "dinner with Sam on Saturday at 7", "dinner with Sam", "2025-03-15 19:00", true);
        // "this" fixes the day, so the result stays on the 15th even though 19:00 has passed.
        rowAt(saturdayNight, "this weekday, time past", "dinner this saturday at 7", "dinner", "2025-03-15 19:00", true);
        rowAt(wednesdayNight, "today, time past", "call mom today at 5pm", "call mom", "2025-03-12 17:00", true);
        // No day is named here, so 17:00 moves to tomorrow; with "today" in the row above it stays
        // in the past.
        rowAt(wednesdayNight, "time only, past", "call mom at 5pm", "call mom", "2025-03-13 17:00", true);
        // Days.
        row("next week", "renew passport next week", "renew passport", "2025-03-19 00:00", false);
        row("next week at a time", "review next week at 3pm", "review", "2025-03-19 15:00", true);
        row("next month", "renew passport next month", "renew passport", "2025-04-12 00:00", false);
        // February has no 31st, so the day is cut back to its last, the 28th.
        rowAt(QDateTime(QDate(2025, 1, 31), QTime(10, 0)), "next month, shorter", "pay next month", "pay",
              "2025-02-28 00:00", false);
        // An unknown phrase leaves the text whole and sets no date; it must not be read as "next
        // week".
        row("next weekend is no date", "hike next weekend", "hike next weekend", "", false);
        row("weekday today", "sync wednesday", "sync", "2025-03-12 00:00", false);
        // Plain "wednesday" said on a Wednesday is today; "next" moves it seven days, from the
        // 12th to the 19th.
        row("next weekday today", "sync next wednesday", "sync", "2025-03-19 00:00", false);
        row("this weekday", "sync this fri", "sync", "2025-03-14 00:00", false);
        // When the weekday isn't today, "next" adds nothing: this is the same Friday as in "this
        // fri".
        row("next weekday", "sync next friday", "sync", "2025-03-14 00:00", false);
        row("month day", "taxes apr 15", "taxes", "2025-04-15 00:00", false);
        // 5 January has passed in March 2025, so the year becomes 2026.
        row("month day passed", "birthday jan 5", "birthday", "2026-01-05 00:00", false);
        row("day of month", "trip 5th of june", "trip", "2025-06-05 00:00", false);
        // The current day doesn't count as passed, so the year stays 2025.
        row("today as month day", "pay march 12th", "pay", "2025-03-12 00:00", false);
        row("month day year", "renew jan 5, 2027", "renew", "2027-01-05 00:00", false);
        row("iso", "renew 2025-06-01", "renew", "2025-06-01 00:00", false);
        // The month comes first: 6/1 is 1 June, not 6 January.
        row("numeric", "renew 6/1", "renew", "2025-06-01 00:00", false);
        row("numeric year", "renew 6/1/26", "renew", "2026-06-01 00:00", false);
        // A day that doesn't exist is refused, not carried over into March.
        row("no such day", "party feb 30", "party feb 30", "", false);
        row("in days", "water plants in 3 days", "water plants", "2025-03-15 00:00", false);
        row("in weeks", "review in 2 weeks", "review", "2025-03-26 00:00", false);
        // Relative moments are timed.
        row("in minutes", "check oven in 20 minutes", "check oven", "2025-03-12 10:20", true);
        // Counted from the minute of "now": 10:00 plus two hours is 12:00.
        row("in hours", "call back in 2 hours", "call back", "2025-03-12 12:00", true);
        row("in an hour", "stretch in an hour", "stretch", "2025-03-12 11:00", true);
        // Combinations in either order.
        row("time then day", "dinner 7pm friday", "dinner", "2025-03-14 19:00", true);
        row("at time on day", "dinner at 7pm on friday", "dinner", "2025-03-14 19:00", true);
        row("day at noon", "meeting friday at noon", "meeting", "2025-03-14 12:00", true);
        row("day and period", "run tomorrow morning", "run", "2025-03-13 09:00", true);
        row("in days at time", "call in 3 days at 4pm", "call", "2025-03-15 16:00", true);
        // A day of the month alone: this month's, or the next month's that has it once it has passed.
        const QDateTime dec13(QDate(2026, 12, 13), QTime(18, 0));
        rowAt(dec13, "ordinal tomorrow", "dinner on the 14th at 7pm", "dinner", "2026-12-14 19:00", true);
        // 10am has gone by at 18:00 on the 13th, but the date is the 15th, so the past hour must
        // not push it on.
        rowAt(dec13, "ordinal, hour past today", "pay rent on the 15th at 10am", "pay rent", "2026-12-15 10:00", true);
        // The 1st has passed on the 13th, and the month after December is January of the next
        // year.
        rowAt(dec13, "ordinal passed", "pay rent on the 1st at 9am", "pay rent", "2027-01-01 09:00", true);
        rowAt(dec13, "ordinal without time", "book dentist on the 20th", "book dentist", "2026-12-20 00:00", false);
        rowAt(dec13, "ordinal by", "send invoice by the 20th", "send invoice", "2026-12-20 00:00", false);
        rowAt(dec13, "ordinal due", "rent due 1st", "rent", "2027-01-01 00:00", false);
        // The time right after it makes "14th" a date; "call bank 14th" alone, further down, is
        // left as title.
        rowAt(dec13, "ordinal then time", "call bank 14th at 5pm", "call bank", "2026-12-14 17:00", true);
        rowAt(dec13, "the ordinal then time", "call bank the 14th, 9am", "call bank", "2026-12-14 09:00", true);
        rowAt(dec13, "ordinal today", "pay on the 13th", "pay", "2026-12-13 00:00", false);
        rowAt(dec13, "the ordinal of a month", "party the 1st of January", "party", "2027-01-01 00:00", false);
        rowAt(dec13, "month and ordinal", "trip Jan 14th", "trip", "2027-01-14 00:00", false);
        // No month has a 32nd, so the text stays whole.
        rowAt(dec13, "no such ordinal", "pay on the 32nd", "pay on the 32nd", "", false);
        const QDateTime nov30(QDate(2026, 11, 30), QTime(9, 0)), dec1(QDate(2026, 12, 1), QTime(9, 0));
        rowAt(nov30, "last day, its own day", "pay on the 30th", "pay", "2026-11-30 00:00", false);
        rowAt(nov30, "last day, the 1st", "pay on the 1st", "pay", "2026-12-01 00:00", false);
        // November has no 31st, so the search goes on to December.
        rowAt(nov30, "last day, a day it lacks", "pay on the 31st", "pay", "2026-12-31 00:00", false);
        rowAt(dec1, "first day, the 1st", "pay on the 1st", "pay", "2026-12-01 00:00", false);
        rowAt(dec1, "first day, the 30th", "pay on the 30th", "pay", "2026-12-30 00:00", false);
        // The 30th has passed on the 31st and February has none, so the date lands in March.
        rowAt(QDateTime(QDate(2025, 1, 31), QTime(9, 0)), "passed, next month lacks it", "pay on the 30th", "pay",
              "2025-03-30 00:00", false);
        rowAt(QDateTime(QDate(2025, 2, 28), QTime(9, 0)), "no 29th this february", "pay on the 29th", "pay",
              "2025-03-29 00:00", false);
        // 2024 is a leap year, so the 29th is tomorrow; the row above, in 2025, has to go on to
        // March.
        rowAt(QDateTime(QDate(2024, 2, 28), QTime(9, 0)), "leap day", "pay on the 29th", "pay", "2024-02-29 00:00", false);
        // An ordinal without a date word beside it belongs to the title.
        rowAt(dec13, "ordinal of a noun", "order 2nd monitor", "order 2nd monitor", "", false);
        rowAt(dec13, "the ordinal of a noun", "book the 3rd room", "book the 3rd room", "", false);
        rowAt(dec13, "bare ordinal", "call bank 14th", "call bank 14th", "", false);
        // The 14th comes from the time, not from "2nd": 17:00 has passed at 18:00 on the 13th, so
        // it moves to tomorrow.
        rowAt(dec13, "ordinal of a noun, time apart", "order 2nd monitor at 5pm", "order 2nd monitor",
              "2026-12-14 17:00", true);
        rowAt(dec13, "ordinal of a noun, day apart", "order 2nd monitor tomorrow", "order 2nd monitor",
              "2026-12-14 00:00", false);
        // A day of the month alone, said on that day after its time: the next month's.
        const QDateTime dec14late(QDate(2026, 12, 14), QTime(10, 50));
        // 09:00 on the 14th is past at 10:50, so the date is next month's. Nothing is left beside
        // the date, so the whole text is the title.
        rowAt(dec14late, "ordinal today, time past", "On the 14th at 9am", "On the 14th at 9am", "2027-01-14 09:00",
              true);
        rowAt(dec14late, "ordinal today, time past, title", "standup on the 14th at 9am", "standup",
              "2027-01-14 09:00", true);
        rowAt(dec14late, "time before ordinal today, past", "standup at 9am on the 14th", "standup", "2027-01-14 09:00",
              true);
        rowAt(dec14late, "ordinal today, time ahead", "standup on the 14th at 11am", "standup", "2026-12-14 11:00",
              true);
        rowAt(dec14late, "ordinal today, no time", "standup on the 14th", "standup", "2026-12-14 00:00", false);
        // With the month named, the day is fixed and stays in the past, unlike "on the 14th" in
        // the rows above.
        rowAt(dec14late, "month and ordinal today, time past", "standup dec 14th at 9am", "standup", "2026-12-14 09:00",
              true);
        // 09:00 on 31 January is past and February has no 31st, so March's is taken.
        rowAt(QDateTime(QDate(2025, 1, 31), QTime(10, 50)), "ordinal today, time past, next month lacks it",
              "pay on the 31st at 9am", "pay", "2025-03-31 09:00", true);
        // Half understood: no date rather than a wrong one, and the words stay.
        rowAt(dec13, "day in words", "dinner on the fourteenth at 7pm", "dinner on the fourteenth at 7pm", "", false);
        // Other words stand between the day and the time. Taking "7pm" alone would give the 13th,
        // a wrong day, so neither is used.
        rowAt(dec13, "day and time apart", "call on the 14th about the invoice at 7pm",
              "call on the 14th about the invoice at 7pm", "", false);
        // The impossible "feb 30" also blocks the valid "tomorrow" after it, whereas a valid
        // earlier date merely gives way to the last one.
        rowAt(dec13, "no such day earlier", "party feb 30 or tomorrow", "party feb 30 or tomorrow", "", false);
        // Words that only look like dates.
        row("monkey", "feed the monkey", "feed the monkey", "", false);
        // A bare number is neither an hour nor a day without a word such as "at" or "in" to make
        // it one.
        row("plain number", "buy 2 apples", "buy 2 apples", "", false);
    }

    void parse()
    {
        QFETCH(QString, input);
        QFETCH(QString, title);
        QFETCH(QString, date);
        QFETCH(bool, hasTime);
        QFETCH(QDateTime, now);
        // The row's "now" is handed in, so the parser must resolve relative words against it and
        // not against the system clock.
        const ReminderParsed p = ReminderParser::parse(input, now);
        QCOMPARE(p.title, title);
        // No date becomes an empty string, so a row with an empty date column checks that none was
        // set.
        QCOMPARE(p.date ? p.date->toString(QStringLiteral("yyyy-MM-dd HH:mm")) : QString(), date);
        QCOMPARE(p.hasTime, hasTime);
    }
};

HALVANE_TEST_MAIN(TestReminderParser)
#include "tst_reminderparser.moc"
