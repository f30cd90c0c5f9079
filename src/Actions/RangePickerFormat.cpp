#include "Actions/RangePickerFormat.h"

#include <cmath>

namespace RangePickerFormat {

QString label(double seconds)
{
    if (!std::isfinite(seconds))
        seconds = 0;
    const long long n = std::llround(std::clamp(seconds, -1e12, 1e12));
    if (n > 59)
        return QStringLiteral("%1m%2s").arg(n / 60).arg(n % 60, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1s").arg(n);
}

} // namespace RangePickerFormat
