#pragma once

#include "Custom/WidgetContent.h"

#include <QLocale>
#include <QString>

#include <utility>

// The texts and numbers the widget views show, kept out of QML so they can be tested.
namespace WidgetFormat {

// A refresh interval as a short text: "45s", "5m", "2h" (truncated toward zero).
QString interval(double seconds);

// A gauge's percentage: value / max × 100 rounded half away from zero, then "%". A value that
// isn't a finite number, or doesn't fit, still gives a text.
QString gaugePercent(double value, double max);

// The fraction of a gauge's bar, clamped to 0…1 (not-a-number gives 0).
double gaugeFraction(double value, double max);

// The y range of a chart: min/max override the data; bars always include 0; an empty or
// flat range grows to lower + 1.
std::pair<double, double> chartDomain(const WidgetContent::ChartSpec& spec);

// A chart value with its unit: currency signs before the number ("$1,200"), other units
// after it, with a blank when the unit is longer than one character ("12.5 ms", "42%", "21°C").
QString chartValue(double value, const QString& unit, const QLocale& locale = QLocale());

// What a text shows while it counts from one number to the next, `progress` running from 0 to
// 1: `to` with its number replaced by one part-way between the number of `from` and its own,
// written with as many fraction digits as its own ("3 ms" → "5 now" passes "4 now"). `to`
// itself once progress reaches 1, or when either text holds no number.
QString countingText(const QString& from, const QString& to, double progress, const QLocale& locale = QLocale());

} // namespace WidgetFormat
