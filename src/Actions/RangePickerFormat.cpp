/*
 * Converts between seconds and the texts of the range picker, and works out where its handles may
 * go. parse splits a text at its colons, has number read the pieces and adds them up. dragStart
 * and dragEnd take a range and return a changed one, so the caller holds the state; only a locale
 * handle outlives a call.
 */
#include "Actions/RangePickerFormat.h"

#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>

namespace RangePickerFormat {

namespace {

// A whole piece as a C-locale floating-point number, its fraction after a point or after the
// locale's decimal mark. strtod would skip leading blanks and read the C library's idea of the
// user's decimal mark, so both are ruled out before it runs.
std::optional<double> number(QString piece, const QString& mark)
{
    if (piece.isEmpty())
        return std::nullopt;
    // A piece with both marks, such as "1.234,5", is refused rather than guessed at; with a comma
    // as mark "5,3" becomes "5.3".
    if (mark != QLatin1String(".") && !mark.isEmpty() && piece.contains(mark)) {
        if (piece.contains(QLatin1Char('.')))
            return std::nullopt;
        piece.replace(mark, QStringLiteral("."));
    }
    for (const QChar c : piece)
        if (c.isSpace() || c == QLatin1Char(',') || c.unicode() > 0x7f)
            return std::nullopt;
    const QByteArray bytes = piece.toLatin1();
    static locale_t c = newlocale(LC_NUMERIC_MASK, "C", locale_t(nullptr));
    char* end = nullptr;
    const double value = strtod_l(bytes.constData(), &end, c);
    // strtod stops at the first character it can't use, so "12x" is caught by where it ended.
    if (end != bytes.constData() + bytes.size())
        return std::nullopt;
    return value;
}

} // namespace

QString label(double seconds)
{
    if (!std::isfinite(seconds))
        seconds = 0;
    // Rounding comes before the minute test, so 59.6 gives "1m00s" and not "60s".
    const long long n = std::llround(std::clamp(seconds, -1e12, 1e12));
    if (n > 59)
        return QStringLiteral("%1m%2s").arg(n / 60).arg(n % 60, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1s").arg(n);
}

QString format(double seconds)
{
    if (!std::isfinite(seconds))
        return QStringLiteral("0:00");
    const double whole = std::trunc(std::clamp(seconds, -1e12, 1e12));
    const long long w = static_cast<long long>(whole);
    const long long d = std::llround((seconds - whole) * 10);
    QString text = QStringLiteral("%1:%2").arg(w / 60).arg(w % 60, 2, 10, QLatin1Char('0'));
    if (d >= 1 && d <= 9)
        text += QLatin1Char('.') + QString::number(d);
    return text;
}

std::optional<double> parse(const QString& text, const QLocale& locale)
{
    qsizetype from = 0, to = text.size();
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (from < to && blank(text[from]))
        ++from;
    while (to > from && blank(text[to - 1]))
        --to;
    const QString trimmed = text.mid(from, to - from);
    const QString mark = locale.decimalPoint();
    if (trimmed.endsWith(QLatin1Char(':')) || trimmed.endsWith(QLatin1Char('.')) || (!mark.isEmpty() && trimmed.endsWith(mark)))
        return std::nullopt;
    const QStringList pieces = trimmed.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (pieces.isEmpty() || pieces.size() > 3)
        return std::nullopt;
    double seconds = 0;
    for (const QString& piece : pieces) {
        const auto value = number(piece, mark);
        if (!value)
            return std::nullopt;
        // "1:02:03" runs through 1, 62 and 3723. Pieces have no upper limit, so "1:90" is 150
        // seconds.
        seconds = seconds * 60 + *value;
    }
    return seconds;
}

double clampTyped(double value, double duration)
{
    // NaN needs its own test: comparisons with it are false, so std::min below would hand it back.
    if (std::isnan(value) || value < 0)
        return 0;
    return std::min(value, std::max(duration, 0.0));
}

double scale(double duration) { return std::max(duration, 0.01); }

Range dragStart(Range range, double t, double scale, double maxSpan, bool single)
{
    t = std::max(t, 0.0);
    // The start stays 0.1 before the end, at most 9.9 for an end of 10; a single handle may go as
    // far as the track does.
    const double limit = std::max(single ? scale : range.end - 0.1, 0.0);
    range.start = std::min(t, limit);
    if (!single && maxSpan > 0 && range.end - range.start > maxSpan)
        range.end = range.start + maxSpan;
    return range;
}

Range dragEnd(Range range, double t, double scale, double maxSpan)
{
    const double lower = range.start + 0.1;
    if (t <= lower)
        t = lower;
    // The lower bound wins over the track's length: a start of 9.95 on a scale of 10 gives an end
    // of 10.05.
    range.end = std::min(t, std::max(scale, lower));
    // The start follows the dragged end: from 2 to 40 with a maxSpan of 30 becomes 10 to 40.
    if (maxSpan > 0 && range.end - range.start > maxSpan)
        range.start = range.end - maxSpan;
    return range;
}

} // namespace RangePickerFormat
