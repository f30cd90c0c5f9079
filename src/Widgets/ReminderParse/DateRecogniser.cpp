#include "Widgets/ReminderParse/DateRecogniser.h"

#include "Support/WallClock.h"

#include <QRegularExpression>

namespace DateRecogniser {
namespace {

const QString weekday = QStringLiteral(
    "(?:mon(?:day)?|tue(?:s(?:day)?)?|wed(?:nesday)?|thu(?:r(?:s(?:day)?)?)?|fri(?:day)?"
    "|sat(?:urday)?|sun(?:day)?)");
const QString month = QStringLiteral(
    "(?:jan(?:uary)?|feb(?:ruary)?|mar(?:ch)?|apr(?:il)?|may|june?|july?|aug(?:ust)?"
    "|sep(?:t(?:ember)?)?|oct(?:ober)?|nov(?:ember)?|dec(?:ember)?)");
const QString count = QStringLiteral(
    "(?:\\d{1,4}|an?|one|two|three|four|five|six|seven|eight|nine|ten|eleven|twelve)");
const QString end = QStringLiteral("(?![a-z0-9])");

// A day of the month by its ordinal alone ("14th") names a day only beside a word that makes it
// one: "on the 14th", "by the 14th", or a time right after it ("14th at 5pm", in `phrase`).
// Elsewhere it is part of the title ("order 2nd monitor").
QString ordinalDay()
{
    return QStringLiteral("(?:the\\s+)?\\d{1,2}(?:st|nd|rd|th)");
}

QString dayPattern()
{
    const QString ord = QStringLiteral("\\d{1,2}(?:st|nd|rd|th)?");
    const QString datedOrdinal = QStringLiteral("(?:on|by|due|until|till|before)\\s+") + ordinalDay();
    return QStringLiteral("(?:today|tomorrow|next\\s+(?:week|month)|(?:next\\s+|this\\s+)?%1|%2\\.?\\s+%3(?:,?\\s+\\d{4})?"
                          "|(?:the\\s+)?%3\\s+(?:of\\s+)?%2(?:,?\\s+\\d{4})?|\\d{4}-\\d{1,2}-\\d{1,2}"
                          "|\\d{1,2}/\\d{1,2}(?:/(?:\\d{4}|\\d{2}))?|in\\s+%4\\s+(?:days?|weeks?)|%6)%5")
        .arg(weekday, month, ord, count, end, datedOrdinal);
}

QString timePattern()
{
    return QStringLiteral("(?:(?:at\\s+)?(?:\\d{1,2}(?::\\d{2})?\\s*(?:a\\.m\\.|p\\.m\\.|am|pm)"
                          "|\\d{1,2}:\\d{2}|noon|midnight)|at\\s+\\d{1,2}|tonight"
                          "|(?:in\\s+the\\s+|this\\s+)?(?:morning|afternoon|evening))%1")
        .arg(end);
}

QString relativePattern()
{
    return QStringLiteral("in\\s+%1\\s+(?:minutes?|mins?|hours?|hrs?)%2").arg(count, end);
}

// Groups: 1 day + 2 time | 3 time + 4 day | 5 relative moment | 6 day | 7 time.
const QRegularExpression& phrase()
{
    thread_local const QRegularExpression re = [] {
        const QString d = dayPattern(), t = timePattern();
        const QString dayBeforeTime = QStringLiteral("(?:%1|%2%3)").arg(d, ordinalDay(), end);
        QRegularExpression r(QStringLiteral("\\b(?:(%4)\\s*,?\\s*(%2)|(%2)\\s*,?\\s*(?:on\\s+)?(%1)|(%3)|(%1)|(%2))")
                                 .arg(d, t, relativePattern(), dayBeforeTime),
                             QRegularExpression::CaseInsensitiveOption);
        r.optimize();
        return r;
    }();
    return re;
}

int countValue(const QString& word)
{
    static const QStringList words = {"one", "two", "three", "four", "five", "six",
                                      "seven", "eight", "nine", "ten", "eleven", "twelve"};
    if (word == u"a" || word == u"an")
        return 1;
    if (const qsizetype i = words.indexOf(word); i >= 0)
        return int(i) + 1;
    return word.toInt();
}

int weekdayNumber(const QString& word) // Monday = 1
{
    static const QStringList prefixes = {"mon", "tue", "wed", "thu", "fri", "sat", "sun"};
    for (int i = 0; i < prefixes.size(); ++i)
        if (word.startsWith(prefixes[i]))
            return i + 1;
    return 0;
}

int monthNumber(const QString& word)
{
    static const QStringList prefixes = {"jan", "feb", "mar", "apr", "may", "jun",
                                         "jul", "aug", "sep", "oct", "nov", "dec"};
    for (int i = 0; i < prefixes.size(); ++i)
        if (word.startsWith(prefixes[i]))
            return i + 1;
    return 0;
}

// A month and day without a year: this year's, unless it has passed, then next year's.
QDate monthDay(int m, int d, int year, const QDate& today)
{
    if (year > 0)
        return QDate(year, m, d);
    const QDate thisYear(today.year(), m, d);
    if (thisYear.isValid() && thisYear < today)
        return QDate(today.year() + 1, m, d);
    return thisYear;
}

// A day of the month alone: this month's, unless it has passed, then that day of the next
// month that has it ("the 31st" said on 1 April is 31 May).
QDate dayOfMonth(int d, const QDate& today)
{
    const QDate first(today.year(), today.month(), 1);
    for (int k = 0; k <= 12; ++k) {
        const QDate month = first.addMonths(k);
        const QDate day(month.year(), month.month(), d);
        if (day.isValid() && day >= today)
            return day;
    }
    return {};
}

// `dayOfMonthOnly` becomes the day when the words name only a day of the month ("on the 14th").
QDate readDay(const QString& s, const QDate& today, int* dayOfMonthOnly)
{
    thread_local const QRegularExpression numbers(QStringLiteral("\\d+"));
    QList<int> n;
    for (const auto& m : numbers.globalMatch(s))
        n << m.captured().toInt();
    thread_local const QRegularExpression separators(QStringLiteral("[\\s,.]+"));
    const QStringList words = s.split(separators, Qt::SkipEmptyParts);
    if (s == u"today")
        return today;
    if (s == u"tomorrow")
        return today.addDays(1);
    // As "in 1 week": the same weekday a week on; a month on keeps the day of the month
    // (or the month's last day when it is shorter).
    if (s == u"next week")
        return today.addDays(7);
    if (s == u"next month")
        return today.addMonths(1);
    if (s.startsWith(u"in ")) {
        const int k = countValue(words.value(1));
        return today.addDays(words.value(2).startsWith(u"week") ? 7 * k : k);
    }
    if (s.contains(u'-') && n.size() == 3)
        return QDate(n[0], n[1], n[2]);
    if (s.contains(u'/')) {
        int year = n.size() == 3 ? n[2] : 0;
        if (year > 0 && year < 100)
            year += 2000;
        return monthDay(n[0], n[1], year, today);
    }
    for (const QString& w : words)
        if (const int m = monthNumber(w); m > 0 && !n.isEmpty())
            return monthDay(m, n[0], n.size() > 1 ? n[1] : 0, today);
    if (!n.isEmpty()) {
        *dayOfMonthOnly = n[0];
        return dayOfMonth(n[0], today);
    }
    const int wd = weekdayNumber(words.last());
    int ahead = (wd - today.dayOfWeek() + 7) % 7;
    if (ahead == 0 && (words.first() == u"next" || !defaults.bareWeekdayTodayIsToday))
        ahead = 7;
    return today.addDays(ahead);
}

struct Clock {
    QTime time;
    int days = 0; // midnight belongs to the end of the day it names
    bool tonight = false;
};

Clock readTime(const QString& s)
{
    if (s.endsWith(u"midnight"))
        return {QTime(0, 0), 1};
    if (s == u"tonight")
        return {QTime(defaults.tonightHour, 0), 0, true};
    if (s.endsWith(u"morning"))
        return {QTime(defaults.morningHour, 0)};
    if (s.endsWith(u"afternoon"))
        return {QTime(defaults.afternoonHour, 0)};
    if (s.endsWith(u"evening"))
        return {QTime(defaults.eveningHour, 0)};
    if (s.endsWith(u"noon"))
        return {QTime(12, 0)};
    thread_local const QRegularExpression clock(QStringLiteral("(\\d{1,2})(?::(\\d{2}))?\\s*([ap])?"));
    const auto m = clock.match(s);
    int h = m.captured(1).toInt();
    const int minute = m.captured(2).toInt();
    const QString half = m.captured(3);
    if (half == u"p" && h < 12)
        h += 12;
    else if (half == u"a" && h == 12)
        h = 0;
    else if (half.isEmpty() && !s.contains(u':') && h >= 1 && h <= defaults.lastPmHour)
        h += 12;
    return {QTime(h, minute)};
}

QDateTime at(const QDate& day, const Clock& c)
{
    return WallClock::at(day.addDays(c.days), c.time);
}

// "tonight" said after its hour still means this night: the next whole hour, midnight at the
// latest. Tomorrow evening would be a day later than anyone saying it means.
QDateTime laterTonight(const QDateTime& now)
{
    // Back to the hour by the clock's own minutes, not to the hour's wall time: that one may be
    // skipped, or shown twice, on a day the clocks change.
    const QTime clock = now.time();
    return now.addMSecs(-qint64(clock.minute() * 60 + clock.second()) * 1000 - clock.msec()).addSecs(3600);
}

// A weekday alone ("saturday", not "this saturday" or "next saturday").
bool isBareWeekday(const QString& dayText)
{
    return !dayText.contains(u' ') && weekdayNumber(dayText) > 0;
}

Match interpret(const QRegularExpressionMatch& m, const QDateTime& now)
{
    Match out{m.capturedStart(), m.capturedLength(), {}, false};
    const QDate today = now.date();
    auto text = [&](int group) { return m.captured(group).toLower().simplified(); };
    if (m.capturedStart(5) >= 0) {
        const QStringList words = text(5).split(u' ');
        const int k = countValue(words.value(1));
        const int minutes = words.value(2).startsWith(u'h') ? 60 * k : k;
        out.date = now.addSecs(qint64(minutes) * 60);
        out.relativeTime = true;
        return out;
    }
    const int dayGroup = m.capturedStart(1) >= 0 ? 1 : m.capturedStart(4) >= 0 ? 4
        : m.capturedStart(6) >= 0                                              ? 6
                                                                               : 0;
    const int timeGroup = m.capturedStart(2) >= 0 ? 2 : m.capturedStart(3) >= 0 ? 3
        : m.capturedStart(7) >= 0                                               ? 7
                                                                                : 0;
    out.namesDay = dayGroup != 0;
    int dayOfMonthOnly = 0;
    const QDate day = dayGroup ? readDay(text(dayGroup), today, &dayOfMonthOnly) : today;
    if (!day.isValid())
        return out;
    if (!timeGroup) {
        out.date = WallClock::dayStart(day);
        return out;
    }
    const Clock clock = readTime(text(timeGroup));
    if (!clock.time.isValid())
        return out;
    out.date = at(day, clock);
    // A time that has passed today moves on, unless the words named the day themselves
    // ("today", "this saturday", "mar 12"). A day of the month alone whose time has passed
    // is the next one, as a day of the month already past is.
    if (out.date >= now || day != today)
        return out;
    if (clock.tonight)
        out.date = laterTonight(now);
    else if (!dayGroup && defaults.pastTimeMeansTomorrow)
        out.date = at(day.addDays(1), clock);
    else if (dayGroup && isBareWeekday(text(dayGroup)))
        out.date = at(day.addDays(7), clock);
    else if (dayOfMonthOnly > 0)
        out.date = at(dayOfMonth(dayOfMonthOnly, today.addDays(1)), clock);
    return out;
}

} // namespace

QList<Match> find(const QString& text, const QDateTime& now)
{
    QList<Match> found;
    for (const auto& m : phrase().globalMatch(text))
        found << interpret(m, now);
    return found;
}

} // namespace DateRecogniser
