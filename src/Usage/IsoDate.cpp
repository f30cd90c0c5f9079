/*
 * Turns a timestamp with a zone into milliseconds since 1970 by reading fixed columns. msecs
 * checks shape and ranges first, then the optional fraction and the zone, which must end the text,
 * and only then does the arithmetic. parse wraps it for QString callers.
 */
#include "Usage/IsoDate.h"

namespace IsoDate {

namespace {

// The length test comes first, so a caller may safely index the characters it covers once this
// succeeds. On failure `value` may hold a partial number.
bool digits(QByteArrayView text, qsizetype at, int count, int& value)
{
    if (at + count > text.size())
        return false;
    value = 0;
    for (int i = 0; i < count; ++i) {
        const char c = text[at + i];
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

// Days from 1970-01-01 to a civil date (proleptic Gregorian), after H. Hinnant's algorithm.
qint64 daysFromCivil(int year, int month, int day)
{
    // Years are counted from March, which puts the leap day last; January and February belong to
    // the year before.
    year -= month <= 2;
    const qint64 era = (year >= 0 ? year : year - 399) / 400;
    const int yoe = int(year - era * 400);
    // March 1 is day 0. For 1970-01-01 the year is 1969, era 4, yoe 369, doy 306 and doe 135080;
    // 584388 + 135080 - 719468 gives 0.
    const int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

int daysInMonth(int year, int month)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

} // namespace

std::optional<qint64> msecs(QByteArrayView t)
{
    int year, month, day, hour, minute, second;
    // Twenty characters are the 19 up to the seconds plus at least one for the zone. The size test
    // precedes every index, so t[19] exists below.
    if (!digits(t, 0, 4, year) || t.size() < 20 || t[4] != '-' || !digits(t, 5, 2, month) || t[7] != '-'
        || !digits(t, 8, 2, day) || t[10] != 'T' || !digits(t, 11, 2, hour) || t[13] != ':'
        || !digits(t, 14, 2, minute) || t[16] != ':' || !digits(t, 17, 2, second))
        return std::nullopt;
    // The month is tested before daysInMonth, which uses it as an array index.
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 || minute > 59
        || second > 60)
        return std::nullopt;
    qsizetype at = 19;
    int millis = 0;
    if (t[at] == '.') {
        ++at;
        const qsizetype first = at;
        // The scale falls to 0 after three digits, so ".5" adds 500 and ".7891" adds 789.
        int scale = 100;
        while (at < t.size() && t[at] >= '0' && t[at] <= '9') {
            millis += (t[at] - '0') * scale;
            scale /= 10;
            ++at;
        }
        if (at == first)
            return std::nullopt;
    }
    if (at >= t.size())
        return std::nullopt;
    int offsetMinutes = 0;
    if (t[at] == 'Z') {
        ++at;
    } else if (t[at] == '+' || t[at] == '-') {
        int oh, om;
        if (!digits(t, at + 1, 2, oh) || at + 3 >= t.size() || t[at + 3] != ':' || !digits(t, at + 4, 2, om)
            || oh > 23 || om > 59)
            return std::nullopt;
        offsetMinutes = (oh * 60 + om) * (t[at] == '-' ? -1 : 1);
        at += 6;
    } else {
        return std::nullopt;
    }
    if (at != t.size())
        return std::nullopt;
    // A leap second counts as second 59. The offset is subtracted to reach UTC: 12:34:56+02:00
    // becomes 10:34:56.
    const qint64 seconds = daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + qMin(second, 59)
        - offsetMinutes * 60;
    return seconds * 1000 + millis;
}

std::optional<QDateTime> parse(const QString& text)
{
    const QByteArray latin = text.toLatin1();
    const std::optional<qint64> ms = msecs(latin);
    if (!ms)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(*ms, Qt::UTC);
}

} // namespace IsoDate
