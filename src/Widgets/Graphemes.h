#pragma once

#include <QString>

// Counting and cutting text by user-perceived characters (grapheme clusters), so an emoji or
// a letter with combining marks is never split.
namespace Graphemes {

int count(const QString& text);

// The first `n` characters of `text` (the whole text when it is shorter).
QString prefix(const QString& text, int n);

} // namespace Graphemes
