#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>

#include <optional>

// Short texts for the notch, and the one locale-aware number and date formatting that every
// view, chart and the calculator share.
namespace Fmt {

// Age of a past date: "now", "5m", "3h", "2d".
QString ago(const QDateTime& date, const QDateTime& now = QDateTime::currentDateTimeUtc());

// Token count: "999", "1.5K", "2.0M", "2.5B".
QString tokens(qint64 count);

// Time left until a future date: "2d 5h", "3h 7m", "12m", "0m".
QString until(const QDateTime& date, const QDateTime& now = QDateTime::currentDateTimeUtc());

// A number in the locale's decimal style: its grouping separator and decimal mark, 0 to
// `maxFractionDigits` fraction digits (trailing zeros dropped), rounded half to even.
QString number(double value, int maxFractionDigits, const QLocale& locale = QLocale());

// Where the first number of a text lies, read the way `number` writes it for the locale (an
// optional minus sign, grouping, decimal mark): "$-1,200.5 left" in English starts at 1, is 8
// long, is worth -1200.5 and has 1 fraction digit.
struct NumberSpan {
    qsizetype start = 0;
    qsizetype length = 0;
    double value = 0;
    int fractionDigits = 0;
};
// None when the text holds no digit.
std::optional<NumberSpan> findNumber(const QString& text, const QLocale& locale = QLocale());

// A date relative to now with named words and wide units: "tomorrow", "in 3 hours", "2 weeks ago".
QString relative(const QDateTime& date, const QDateTime& now = QDateTime::currentDateTimeUtc(),
                 const QLocale& locale = QLocale());

enum class DateStyle { none,
                       shortStyle,
                       medium,
                       longStyle,
                       full };

// A date and time in the locale's own styles ("Jan 5, 2026", "Monday, January 5, 2026 at 5:00 PM").
QString date(const QDateTime& date, DateStyle dateStyle, DateStyle timeStyle = DateStyle::none,
             const QLocale& locale = QLocale());

// The first `count` user-perceived characters of a text (graphemes, so an emoji or an accented
// letter is never split).
QString prefix(const QString& text, int count);

// The text cut to `count` user-perceived characters followed by "…" when it is longer.
QString truncated(const QString& text, int count);

// A byte count in binary units as a memory figure reads: "Zero KB", "1 byte", "500 bytes",
// "512 KB", "1.5 MB", "8 GB" (kilobytes whole, megabytes to one place, larger units to two).
QString bytes(qint64 count, const QLocale& locale = QLocale());

// A path under the home folder with that folder written as "~"; any other path unchanged. Only
// the home folder itself or home + "/" match, so /home/alice stays as it is for the home /home/al.
QString tildeHome(const QString& path);
QString tildeHome(const QString& path, const QString& home);

// A time in the locale's short style, date omitted ("5:00 PM", "17:00"), as seen in `zone`.
QString shortTime(const QDateTime& date, const QLocale& locale = QLocale(),
                  const QTimeZone& zone = QTimeZone::systemTimeZone());

// A date by an ICU skeleton ("EEEdMMM" → "Mon, Mar 9" or "Mo., 9. März"), in the locale's order
// and punctuation, as seen in `zone`.
QString skeleton(const QDateTime& date, const QString& skeleton, const QLocale& locale = QLocale(),
                 const QTimeZone& zone = QTimeZone::systemTimeZone());

} // namespace Fmt
