#pragma once

#include <QLocale>
#include <QString>

#include <optional>

// The time texts and the handle rules of the time range picker, as pure functions the picker's
// view and its tests share. Seconds throughout; the scale is the length the track spans.
namespace RangePickerFormat {

// The short duration label of result file names: 45s, 1m05s (no hours).
QString label(double seconds);

// Minutes, seconds and tenths: "0:05.3", "12:34.4", "62:05" (no hours); "0:00" for a value that
// isn't finite. The tenths that round up to 10 are dropped without carrying into the seconds.
QString format(double seconds);

// What the user typed in a time field: seconds ("90", "12.5"), minutes and seconds ("1:05.5",
// ":30") or hours, minutes and seconds ("1:02:03"). The fraction takes a point, as the time texts
// write it, or the locale's decimal mark ("0:05,3" where the locale writes 1,5). Nothing for
// anything else, and nothing for a text that stops where its next piece begins ("1:", "1,"):
// the user is still typing it.
std::optional<double> parse(const QString& text, const QLocale& locale = QLocale());

// A typed value limited to the file: below 0 and not-a-number give 0, above the duration gives
// the duration.
double clampTyped(double value, double duration);

// The length the track spans: the duration, but never so small that a position divides by zero.
double scale(double duration);

struct Range {
    double start = 0;
    double end = 0;
    bool operator==(const Range&) const = default;
};

// maxSpan <= 0 means no limit. `t` is the time under the pointer (scale × p / W).
Range dragStart(Range range, double t, double scale, double maxSpan, bool single);
Range dragEnd(Range range, double t, double scale, double maxSpan);

} // namespace RangePickerFormat
