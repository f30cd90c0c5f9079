#pragma once

#include <QString>

// Lengths in user-perceived characters (extended grapheme clusters), the way a person counts
// the letters of a text. Cuts to a length are Fmt::prefix.
namespace Graphemes {

qsizetype count(const QString& text);

} // namespace Graphemes
