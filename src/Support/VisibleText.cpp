/*
 * Makes hidden characters visible and, for text with right-to-left letters, adds marks that hold
 * its runs in their stored order. `shown` does the first step and `literal` builds on its output.
 * That order matters: directional marks in the incoming text are format characters, already
 * spelled out by the time `literal` adds its own, so the ones `isOrdering` finds in the result are
 * `literal`'s.
 */
#include "Support/VisibleText.h"

#include <QChar>

#include <algorithm>

namespace VisibleText {

bool isHidden(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

QString shown(const QString& text, Lines lines)
{
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = text.at(i).unicode();
        qsizetype units = 1;
        // A pair is joined before the lookup, since half a character has no useful category; a
        // surrogate without its partner is handled as one unit and copied as it is.
        if (QChar::isHighSurrogate(c) && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            units = 2;
        }
        // A carriage return is marked even in a kept block.
        const bool layout = lines == Lines::kept && (c == U'\n' || c == U'\t');
        // Four digits are a minimum: a tab becomes U+0009, while U+E0001 keeps its five.
        if (isHidden(c) && !layout)
            out += u'\u27e8' + QStringLiteral("U+") + QString::number(uint(c), 16).toUpper().rightJustified(4, u'0') + u'\u27e9';
        else
            out.append(text.constData() + i, units);
        i += units - 1;
    }
    return out;
}

namespace {

constexpr char16_t leftToRightMark = u'\u200e';
constexpr char16_t firstStrongIsolate = u'\u2068';
constexpr char16_t popIsolate = u'\u2069';

// A character that makes a line read right to left around it.
bool turnsLine(QChar::Direction d) { return d == QChar::DirR || d == QChar::DirAL || d == QChar::DirAN; }

// What separates the runs: spaces, line ends and the neutral and number-joining punctuation
// (slashes, dots, dashes, colons, quotes, brackets …), which the line then keeps in its order.
bool separates(QChar::Direction d)
{
    switch (d) {
    case QChar::DirWS:
    case QChar::DirB:
    case QChar::DirS:
    case QChar::DirON:
    case QChar::DirCS:
    case QChar::DirES:
    case QChar::DirET:
        return true;
    default:
        return false;
    }
}

} // namespace

bool isOrdering(char32_t c) { return c == leftToRightMark || c == firstStrongIsolate || c == popIsolate; }

QString literal(const QString& text, Lines lines)
{
    const QString marked = shown(text, lines);
    // Whole code points, so that letters beyond the 16-bit range get their real direction.
    const auto points = marked.toUcs4();
    if (std::none_of(points.cbegin(), points.cend(), [](char32_t c) { return turnsLine(QChar::direction(c)); }))
        return marked;
    QString out;
    out.reserve(marked.size() * 2);
    bool lineStart = true;
    bool inRun = false;
    for (const char32_t c : points) {
        // An empty line gets its mark too, ahead of its line feed.
        if (lineStart) {
            out += leftToRightMark;
            lineStart = false;
        }
        const bool separator = separates(QChar::direction(c));
        // An isolate opens at the first character of a run and closes before the next separator.
        // "ab/1" beside right-to-left text becomes isolate, ab, pop, slash, isolate, 1, pop. A
        // line feed is a separator, so no isolate reaches into the next line.
        if (separator && inRun)
            out += popIsolate;
        else if (!separator && !inRun)
            out += firstStrongIsolate;
        inRun = !separator;
        out += QString::fromUcs4(&c, 1);
        lineStart = c == U'\n';
    }
    // The last run has no separator after it to close it.
    if (inRun)
        out += popIsolate;
    return out;
}

QStringList shown(const QStringList& texts, Lines lines)
{
    QStringList out;
    out.reserve(texts.size());
    for (const QString& text : texts)
        out << shown(text, lines);
    return out;
}

} // namespace VisibleText
