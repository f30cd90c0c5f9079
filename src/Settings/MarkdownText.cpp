/*
 * Turns plain text into a single line of Markdown that renders as typed, so `a*b` becomes `a\*b`.
 */
#include "Settings/MarkdownText.h"

namespace MarkdownText {

QString escaped(const QString& text)
{
    QString out;
    // Room for the worst case, where each character gains a backslash.
    out.reserve(text.size() * 2);
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\n' || u == u'\r' || u == u'\u2028' || u == u'\u2029') {
            out += QLatin1Char(' ');
            continue;
        }
        // Markdown honours a backslash only before ASCII punctuation; before other characters it
        // would show.
        if (u < 128 && (c.isPunct() || c.isSymbol()))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

} // namespace MarkdownText
