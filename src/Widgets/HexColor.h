#pragma once

#include "Support/Color.h"

#include <QColor>
#include <QString>

#include <optional>

namespace Color {

// "#1E90FF", "1e90ff", "#abc" (each digit doubled), with blanks around them; no alpha. The six
// characters follow an unsigned 32-bit parser with one optional sign, so "+12345" is 0x12345 and
// "-00000" is black. "0x12ab", inner blanks and anything else give no colour; callers draw grey.
std::optional<QColor> fromHex(const QString& hex);

} // namespace Color
