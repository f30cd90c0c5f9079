/*
 * Steps through grapheme boundaries; toNextBoundary gives -1 past the end, so empty text counts 0.
 */
#include "Support/Graphemes.h"

#include <QTextBoundaryFinder>

namespace Graphemes {

qsizetype count(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype n = 0;
    while (finder.toNextBoundary() > 0)
        ++n;
    return n;
}

} // namespace Graphemes
