/*
 * Turns numbers into the short texts and ranges that gauges, charts and counting animations show.
 * Odd input gets a defined result: the gauge and interval texts go through whole, which has signs
 * for values no integer can hold, and chartDomain replaces an empty or reversed range.
 * countingText leans on Fmt to find the numbers inside finished texts.
 */
#include "Custom/WidgetFormat.h"

#include "Support/Fmt.h"

#include <algorithm>
#include <cmath>

namespace WidgetFormat {

namespace {

// Above this a double no longer converts to a 64-bit integer.
constexpr double kIntegerLimit = 9.2e18;

// Both tests must precede the cast, as converting a double outside the 64-bit range is undefined.
// Infinity and NaN give "—"; finite values too large give "∞" with their sign.
QString whole(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("—");
    if (std::abs(value) >= kIntegerLimit)
        return QStringLiteral("%1%2").arg(value < 0 ? QStringLiteral("-") : QString(), QStringLiteral("∞"));
    return QString::number(qint64(value));
}

} // namespace

QString interval(double seconds)
{
    if (seconds >= 3600)
        return whole(std::trunc(seconds / 3600)) + QLatin1Char('h');
    if (seconds >= 60)
        return whole(std::trunc(seconds / 60)) + QLatin1Char('m');
    return whole(std::trunc(seconds)) + QLatin1Char('s');
}

QString gaugePercent(double value, double max)
{
    // std::round rounds halves away from zero.
    return whole(std::round(value / max * 100.0)) + QLatin1Char('%');
}

double gaugeFraction(double value, double max)
{
    // 0 of 0 is NaN, which clamp would pass through, hence the test below. 5 of 0 is infinite and
    // clamps to 1.
    const double fraction = value / max;
    if (std::isnan(fraction))
        return 0;
    return std::clamp(fraction, 0.0, 1.0);
}

// Explicit bounds win over the data. Values 3 to 8 give {3, 8} for a line but {0, 8} for bars,
// whose lengths compare fairly only from zero.
std::pair<double, double> chartDomain(const WidgetContent::ChartSpec& spec)
{
    const auto& values = spec.values;
    const bool bars = spec.style == WidgetContent::ChartSpec::Style::bar;
    double lower = 0;
    if (spec.min) {
        lower = *spec.min;
    } else if (!values.isEmpty()) {
        lower = *std::min_element(values.cbegin(), values.cend());
        if (bars)
            lower = std::min(lower, 0.0);
    }
    double upper = 1;
    if (spec.max)
        upper = *spec.max;
    else if (!values.isEmpty())
        upper = *std::max_element(values.cbegin(), values.cend());
    // Written as a negation so that a NaN upper bound is caught too. Equal values 4 and 4 give {4,
    // 5}.
    if (!(upper > lower))
        upper = lower + 1;
    return {lower, upper};
}

QString chartValue(double value, const QString& unit, const QLocale& locale)
{
    const QString number = Fmt::number(value, 2, locale);
    if (unit.isEmpty())
        return number;
    static const QStringList currencies = {QStringLiteral("$"), QStringLiteral("€"), QStringLiteral("£"),
                                           QStringLiteral("¥"), QStringLiteral("₹")};
    if (currencies.contains(unit))
        return unit + number;
    // One-character units such as "%" and the two temperature units touch the number; longer ones
    // such as "ms" get a space.
    const bool blank = unit.size() > 1 && unit != QStringLiteral("°C") && unit != QStringLiteral("°F");
    return number + (blank ? QStringLiteral(" ") : QString()) + unit;
}

QString countingText(const QString& from, const QString& to, double progress, const QLocale& locale)
{
    // Also true for NaN. The last frame is `to` itself, not a reformatted number.
    if (!(progress < 1))
        return to;
    const auto start = Fmt::findNumber(from, locale);
    const auto end = Fmt::findNumber(to, locale);
    if (!start || !end)
        return to;
    // Halfway from "10 km" to "20 km" the value is 15, put into the text of `to` with its number
    // of decimals.
    const double t = std::max(0.0, progress);
    double value = start->value + (end->value - start->value) * t;
    // Passing zero reads "0", never "-0".
    if (std::abs(value) < 0.5 * std::pow(10.0, -end->fractionDigits))
        value = 0;
    return QString(to).replace(end->start, end->length, Fmt::number(value, end->fractionDigits, locale));
}

} // namespace WidgetFormat
