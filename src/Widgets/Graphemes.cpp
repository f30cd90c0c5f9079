/*
 * Steps through text with Qt's boundary finder, which returns -1 when no boundary is left, so each
 * successful step is one character.
 */
#include "Widgets/Graphemes.h"

#include <QTextBoundaryFinder>

namespace Graphemes {

int count(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int n = 0;
    while (finder.toNextBoundary() != -1)
        ++n;
    return n;
}

QString prefix(const QString& text, int n)
{
    if (text.size() <= n)
        return text; // fewer code units than n means fewer graphemes too
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    // Stays 0 when n is 0, which gives an empty text.
    qsizetype end = 0;
    for (int i = 0; i < n; ++i) {
        const qsizetype next = finder.toNextBoundary();
        if (next == -1)
            return text;
        end = next;
    }
    return text.left(end);
}

} // namespace Graphemes
