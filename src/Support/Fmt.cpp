/*
 * Turns numbers, byte counts, dates and time distances into display text, finds a number inside a
 * text, and shortens texts and paths. The functions that take a locale go through ICU's C
 * interface: icuLocale names the locale, ICU writes into a fixed stack buffer, and fromUChars
 * copies the result out. When ICU reports an error, a too small buffer included, the formatting
 * functions fall back to Qt's own text, so a failure still shows something. Number formatters are
 * kept for each thread, while date formatters are opened and closed within the call that uses
 * them.
 */
#include "Support/Fmt.h"

#include "Support/Paths.h"

#include <QHash>
#include <QTextBoundaryFinder>

#include <unicode/udat.h>
#include <unicode/udatpg.h>
#include <unicode/ureldatefmt.h>
#include <unicode/unum.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace Fmt {

namespace {

// ICU's name for a Qt locale; the "C" locale is ICU's POSIX English.
QByteArray icuLocale(const QLocale& locale)
{
    if (locale.language() == QLocale::C)
        return "en_US_POSIX";
    return locale.name().toLatin1();
}

// UChar and QChar are both one UTF-16 unit, so the cast is enough. The QString copies the units,
// which lets callers pass a stack buffer; `length` counts units, not visible characters.
QString fromUChars(const UChar* text, int32_t length)
{
    return QString(reinterpret_cast<const QChar*>(text), length);
}

// Opening an ICU formatter costs more than formatting with it; charts format many numbers.
UNumberFormat* numberFormat(const QByteArray& locale, int maxFractionDigits)
{
    // One cache for each thread, so no formatter is used by two threads at once and no lock is
    // needed. The cache owns what it hands out: callers must not close the pointer or pass it to
    // another thread.
    thread_local QHash<QByteArray, std::shared_ptr<UNumberFormat>> cache;
    // The digits are part of the key because they are set on the formatter itself: "en_US/0" and
    // "en_US/2" are two formatters.
    const QByteArray key = locale + '/' + QByteArray::number(maxFractionDigits);
    if (auto it = cache.constFind(key); it != cache.constEnd())
        return it->get();
    UErrorCode status = U_ZERO_ERROR;
    UNumberFormat* format = unum_open(UNUM_DECIMAL, nullptr, 0, locale.constData(), nullptr, &status);
    // A failure isn't cached, so the next call tries to open the formatter again.
    if (U_FAILURE(status)) {
        if (format)
            unum_close(format);
        return nullptr;
    }
    unum_setAttribute(format, UNUM_GROUPING_USED, 1);
    unum_setAttribute(format, UNUM_MIN_FRACTION_DIGITS, 0);
    unum_setAttribute(format, UNUM_MAX_FRACTION_DIGITS, maxFractionDigits);
    // A tie goes to the even neighbour: with two digits 0.125 gives 0.12 and 0.375 gives 0.38.
    unum_setAttribute(format, UNUM_ROUNDING_MODE, UNUM_ROUND_HALFEVEN);
    // Reading a number back stops at an "E", as in "5E", rather than taking it for an exponent.
    unum_setAttribute(format, UNUM_PARSE_NO_EXPONENT, 1);
    cache.insert(key, std::shared_ptr<UNumberFormat>(format, unum_close));
    return format;
}

struct RelativeUnit {
    double value;
    URelativeDateTimeUnit unit;
};

// The largest unit that the distance fills at least once, counted whole toward zero.
RelativeUnit relativeUnit(qint64 seconds)
{
    const qint64 magnitude = seconds < 0 ? -seconds : seconds;
    // Integer division drops the remainder toward zero and keeps the sign: -7199 seconds in hours
    // is -1, not -2.
    const auto whole = [seconds](qint64 unitSeconds) { return double(seconds / unitSeconds); };
    if (magnitude < 60)
        return {double(seconds), UDAT_REL_UNIT_SECOND};
    if (magnitude < 3600)
        return {whole(60), UDAT_REL_UNIT_MINUTE};
    if (magnitude < 86400)
        return {whole(3600), UDAT_REL_UNIT_HOUR};
    if (magnitude < 7 * 86400)
        return {whole(86400), UDAT_REL_UNIT_DAY};
    if (magnitude < 30 * 86400)
        return {whole(7 * 86400), UDAT_REL_UNIT_WEEK};
    // A month counts as 30 days and a year as 365, so 29 days are 4 weeks and 364 days are 12
    // months.
    if (magnitude < 365 * 86400)
        return {whole(30 * 86400), UDAT_REL_UNIT_MONTH};
    return {whole(365 * 86400), UDAT_REL_UNIT_YEAR};
}

UDateFormatStyle icuStyle(DateStyle style)
{
    switch (style) {
    case DateStyle::none: return UDAT_NONE;
    case DateStyle::shortStyle: return UDAT_SHORT;
    case DateStyle::medium: return UDAT_MEDIUM;
    case DateStyle::longStyle: return UDAT_LONG;
    case DateStyle::full: return UDAT_FULL;
    }
    return UDAT_NONE;
}

} // namespace

QString ago(const QDateTime& date, const QDateTime& now)
{
    // Positive for a past date. A future date gives a negative count and so reads "now".
    const qint64 s = date.msecsTo(now) / 1000;
    if (s < 45)
        return QStringLiteral("now");
    // From 45 to 59 seconds the division gives 0, which is raised to "1m".
    if (s < 3600)
        return QString::number(std::max<qint64>(1, s / 60)) + u'm';
    if (s < 86400)
        return QString::number(s / 3600) + u'h';
    return QString::number(s / 86400) + u'd';
}

QString tokens(qint64 count)
{
    // Negative counts also end here and are written in full. Above, 1,500 gives "1.5K", with a dot
    // whatever the user's locale.
    if (count < 1000)
        return QString::number(count);
    if (count < 1'000'000)
        return QString::asprintf("%.1fK", double(count) / 1e3);
    if (count < 1'000'000'000)
        return QString::asprintf("%.1fM", double(count) / 1e6);
    return QString::asprintf("%.1fB", double(count) / 1e9);
}

QString until(const QDateTime& date, const QDateTime& now)
{
    const qint64 t = now.msecsTo(date) / 1000;
    // A date already past counts as 0 and falls through to "0m". For the rest, 90,000 seconds give
    // "1d 1h", 3,700 give "1h 1m", and 30 are raised to "1m".
    const qint64 s = std::max<qint64>(0, t);
    if (t >= 86400)
        return QStringLiteral("%1d %2h").arg(s / 86400).arg((s / 3600) % 24);
    if (t >= 3600)
        return QStringLiteral("%1h %2m").arg(s / 3600).arg((s / 60) % 60);
    if (t >= 1)
        return QStringLiteral("%1m").arg(std::max<qint64>(1, s / 60));
    return QStringLiteral("0m");
}

QString number(double value, int maxFractionDigits, const QLocale& locale)
{
    maxFractionDigits = std::clamp(maxFractionDigits, 0, 15);
    if (UNumberFormat* format = numberFormat(icuLocale(locale), maxFractionDigits)) {
        UChar buffer[128];
        UErrorCode status = U_ZERO_ERROR;
        const int32_t length = unum_formatDouble(format, value, buffer, 128, nullptr, &status);
        // A very large value such as 1e300 doesn't fit the 128 units, which ICU reports as an
        // error; it is then written below without grouping.
        if (U_SUCCESS(status) && length > 0)
            return fromUChars(buffer, length);
    }
    return QString::number(value, 'f', maxFractionDigits);
}

std::optional<NumberSpan> findNumber(const QString& text, const QLocale& locale)
{
    // isDigit accepts the decimal digits of other scripts too, not only 0 to 9.
    const auto digit = std::find_if(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit(); });
    if (digit == text.cend())
        return std::nullopt;
    const qsizetype first = digit - text.cbegin();
    UNumberFormat* format = numberFormat(icuLocale(locale), 2);
    if (!format)
        return std::nullopt;
    const auto* chars = reinterpret_cast<const UChar*>(text.utf16());
    const auto parseFrom = [&](qsizetype start) -> std::optional<NumberSpan> {
        // `end` goes in as the place to start and comes back as the place where parsing stopped;
        // if it hasn't moved, no number was read.
        int32_t end = int32_t(start);
        UErrorCode status = U_ZERO_ERROR;
        const double value = unum_parseDouble(format, chars, int32_t(text.size()), &end, &status);
        if (U_FAILURE(status) || end <= start || !std::isfinite(value))
            return std::nullopt;
        return NumberSpan{start, end - start, value, 0};
    };
    // A minus sign right before the digits belongs to the number.
    const QStringView before = QStringView(text).left(first);
    const QString minus = locale.negativeSign();
    // The locale's own minus may be longer than one unit, so its whole size is stepped back over;
    // a plain hyphen or U+2212 takes one.
    const qsizetype sign = !minus.isEmpty() && before.endsWith(minus) ? minus.size()
        : before.endsWith(u'-') || before.endsWith(u'\u2212')         ? 1
                                                                      : 0;
    std::optional<NumberSpan> span;
    if (sign > 0)
        span = parseFrom(first - sign);
    // If ICU doesn't take the sign, the digits are read alone, and the sign stays outside the
    // span.
    if (!span)
        span = parseFrom(first);
    if (!span)
        return std::nullopt;

    // The value can't tell how many decimals were written, so they are counted in the text: "2.50"
    // has the value 2.5 but 2 fraction digits.
    UChar mark[8];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t markLength = unum_getSymbol(format, UNUM_DECIMAL_SEPARATOR_SYMBOL, mark, 8, &status);
    if (U_SUCCESS(status) && markLength > 0) {
        const QString written = text.mid(span->start, span->length);
        const qsizetype at = written.indexOf(fromUChars(mark, markLength));
        if (at >= 0) {
            const QStringView fraction = QStringView(written).mid(at + markLength);
            span->fractionDigits = int(std::count_if(fraction.begin(), fraction.end(), [](QChar c) { return c.isDigit(); }));
        }
    }
    return span;
}

QString relative(const QDateTime& date, const QDateTime& now, const QLocale& locale)
{
    // Counted from `now` to `date`, the other way round from ago(): a date two hours back gives
    // -7200 seconds, hence -2 hours, which ICU words as past.
    const RelativeUnit unit = relativeUnit(now.msecsTo(date) / 1000);
    UErrorCode status = U_ZERO_ERROR;
    URelativeDateTimeFormatter* format = ureldatefmt_open(
        icuLocale(locale).constData(), nullptr, UDAT_STYLE_LONG, UDISPCTX_CAPITALIZATION_NONE, &status);
    QString text;
    if (U_SUCCESS(status)) {
        UChar buffer[128];
        const int32_t length = ureldatefmt_format(format, unit.value, unit.unit, buffer, 128, &status);
        if (U_SUCCESS(status))
            text = fromUChars(buffer, length);
    }
    if (format)
        ureldatefmt_close(format);
    return text.isEmpty() ? date.toLocalTime().toString(Qt::ISODate) : text;
}

QString date(const QDateTime& date, DateStyle dateStyle, DateStyle timeStyle, const QLocale& locale)
{
    UErrorCode status = U_ZERO_ERROR;
    // ICU takes the time style before the date style, the reverse of this function's parameters.
    // The null zone stands for ICU's default time zone.
    UDateFormat* format = udat_open(icuStyle(timeStyle), icuStyle(dateStyle), icuLocale(locale).constData(),
                                    nullptr, -1, nullptr, -1, &status);
    QString text;
    if (U_SUCCESS(status)) {
        UChar buffer[256];
        const int32_t length = udat_format(format, UDate(date.toMSecsSinceEpoch()), buffer, 256, nullptr, &status);
        if (U_SUCCESS(status))
            text = fromUChars(buffer, length);
    }
    if (format)
        udat_close(format);
    return text.isEmpty() ? locale.toString(date.toLocalTime(), QLocale::ShortFormat) : text;
}

// Counts graphemes, so an emoji or an accented letter made of several units is kept whole or left
// out whole.
QString prefix(const QString& text, int count)
{
    if (count <= 0)
        return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (int i = 0; i < count; ++i) {
        // The finder gives -1 once it is past the end: for "ab" and a count of 3 it gives 1, 2,
        // -1, and the whole text is returned.
        end = finder.toNextBoundary();
        if (end < 0)
            return text;
    }
    return text.left(end);
}

QString truncated(const QString& text, int count)
{
    // The ellipsis comes on top of `count`: "abcdef" cut at 3 gives "abc…". A text that fits comes
    // back whole from prefix(), so the sizes match and nothing is added.
    const QString head = prefix(text, count);
    return head.size() < text.size() ? head + QChar(0x2026) : head;
}

QString bytes(qint64 count, const QLocale& locale)
{
    if (count == 0)
        return QStringLiteral("Zero KB");
    // Negated as a double, since the lowest qint64 has no positive counterpart.
    const double magnitude = count < 0 ? -double(count) : double(count);
    if (magnitude < 1024)
        return number(double(count), 0, locale) + (magnitude == 1 ? QStringLiteral(" byte") : QStringLiteral(" bytes"));
    static const char* const units[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
    double value = double(count) / 1024;
    int unit = 0;
    // Each step moves one unit up: 1,572,864 bytes become 1536 KB, then 1.5 MB. The bound on
    // `unit` keeps the index inside the table.
    while (std::abs(value) >= 1024 && unit < 5) {
        value /= 1024;
        ++unit;
    }
    const int digits = unit == 0 ? 0 : unit == 1 ? 1
                                                 : 2;
    return number(value, digits, locale) + u' ' + QLatin1String(units[unit]);
}

namespace {

// The caller keeps ownership of `format` and closes it. An empty result means failure, on which
// callers use Qt's text instead.
QString formatWith(UDateFormat* format, const QDateTime& date)
{
    UErrorCode status = U_ZERO_ERROR;
    UChar buffer[256];
    const int32_t length = udat_format(format, UDate(date.toMSecsSinceEpoch()), buffer, 256, nullptr, &status);
    return U_SUCCESS(status) ? fromUChars(buffer, length) : QString();
}

std::u16string zoneID(const QTimeZone& zone) { return QString::fromLatin1(zone.id()).toStdU16String(); }

} // namespace

QString shortTime(const QDateTime& date, const QLocale& locale, const QTimeZone& zone)
{
    UErrorCode status = U_ZERO_ERROR;
    // Kept in a variable because udat_open is given a pointer into it.
    const std::u16string id = zoneID(zone);
    UDateFormat* format = udat_open(UDAT_SHORT, UDAT_NONE, icuLocale(locale).constData(), id.data(), int32_t(id.size()),
                                    nullptr, -1, &status);
    QString text;
    if (U_SUCCESS(status))
        text = formatWith(format, date);
    if (format)
        udat_close(format);
    return text.isEmpty() ? locale.toString(date.toTimeZone(zone).time(), QLocale::ShortFormat) : text;
}

QString skeleton(const QDateTime& date, const QString& skeleton, const QLocale& locale, const QTimeZone& zone)
{
    const QByteArray name = icuLocale(locale);
    UErrorCode status = U_ZERO_ERROR;
    UDateTimePatternGenerator* generator = udatpg_open(name.constData(), &status);
    QString text;
    if (U_SUCCESS(status)) {
        UChar pattern[128];
        const std::u16string wanted = skeleton.toStdU16String();
        // The skeleton names only the wanted fields; ICU picks their order and punctuation for the
        // locale, so "MMMd" becomes "MMM d" in US English.
        const int32_t length = udatpg_getBestPattern(generator, wanted.data(), int32_t(wanted.size()), pattern, 128, &status);
        const std::u16string id = zoneID(zone);
        // With UDAT_PATTERN as the style, ICU formats by the given pattern. If no pattern was
        // found, `status` still holds that error, which keeps the null format from being used
        // below.
        UDateFormat* format = U_SUCCESS(status)
            ? udat_open(UDAT_PATTERN, UDAT_PATTERN, name.constData(), id.data(), int32_t(id.size()), pattern, length, &status)
            : nullptr;
        if (U_SUCCESS(status))
            text = formatWith(format, date);
        if (format)
            udat_close(format);
    }
    if (generator)
        udatpg_close(generator);
    return text.isEmpty() ? locale.toString(date.toTimeZone(zone).date(), QLocale::ShortFormat) : text;
}

QString tildeHome(const QString& path) { return tildeHome(path, Paths::home()); }

QString tildeHome(const QString& path, const QString& home)
{
    // With an empty home the folder below would be "/", and every absolute path would be
    // shortened.
    if (home.isEmpty())
        return path;
    if (path == home)
        return QStringLiteral("~");
    // The closing slash makes the match end at a folder's name: with the home /home/me, /home/me/a
    // becomes ~/a but /home/me2/a stays as it is.
    const QString folder = home.endsWith(QLatin1Char('/')) ? home : home + QLatin1Char('/');
    if (path.startsWith(folder))
        return QStringLiteral("~/") + path.mid(folder.size());
    return path;
}

} // namespace Fmt
