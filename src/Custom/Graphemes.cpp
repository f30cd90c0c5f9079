/*
 * Walks the grapheme boundaries of a text and lets a callback stop the walk early; counting and
 * cutting differ only in that callback.
 */
#include "Custom/Graphemes.h"

#include <QTextBoundaryFinder>

namespace Graphemes {

namespace {

// Calls `step` with the end offset of each grapheme until it returns false.
template <typename Step>
void walk(const QString& text, Step step)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype position = 0;
    // At the end of the text toNextBoundary() returns -1, which ends the loop.
    while ((position = finder.toNextBoundary()) > 0) {
        if (!step(position))
            return;
    }
}

} // namespace

qsizetype count(const QString& text)
{
    qsizetype n = 0;
    walk(text, [&](qsizetype) { ++n; return true; });
    return n;
}

QString left(const QString& text, qsizetype n)
{
    if (n <= 0)
        return {};
    qsizetype seen = 0;
    // Stays in force when the text has fewer than n graphemes.
    qsizetype end = text.size();
    walk(text, [&](qsizetype position) {
        if (++seen < n)
            return true;
        end = position;
        return false;
    });
    return text.left(end);
}

} // namespace Graphemes
