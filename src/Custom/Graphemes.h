#pragma once

#include <QString>

// Lengths and cuts in user-perceived characters (extended grapheme clusters), the way a
// person counts the letters of a text.
namespace Graphemes {

qsizetype count(const QString& text);

// The first `n` user-perceived characters of `text` (all of it when shorter).
QString left(const QString& text, qsizetype n);

} // namespace Graphemes
