#pragma once

#include <QByteArrayView>
#include <QDateTime>
#include <QString>

#include <optional>

// Internet date and time (RFC 3339: "2025-06-01T12:34:56Z", "2025-06-01T12:34:56.789+02:00"),
// with or without fractional seconds. Anything else, a date alone or a time without its zone,
// reads as no date. Written by hand because the meter reads hundreds of thousands of them.
namespace IsoDate {

// Milliseconds since 1970 (fractions beyond the millisecond are cut).
std::optional<qint64> msecs(QByteArrayView text);

std::optional<QDateTime> parse(const QString& text);

} // namespace IsoDate
