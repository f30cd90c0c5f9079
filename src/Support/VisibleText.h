#pragma once

#include <QString>
#include <QStringList>

// Text that came from outside (an agent's command, a path, a session's title) as it may be shown
// to a person: every control or invisible formatting character is written out as a visible mark,
// such as "⟨U+202E⟩", in its place. Nothing hidden can then reorder the text (the bidirectional
// embeddings, overrides and isolates), hide part of it (zero-width characters, a carriage
// return) or make two different texts look the same: what the user reads, and answers, is the
// text in its own order, character for character.
//
// Marked are the C0 and C1 controls, the format characters (bidirectional marks and controls,
// zero-width spaces and joiners, the byte order mark, the Arabic letter mark, soft hyphens, tag
// characters…) and the line and paragraph separators.
namespace VisibleText {

enum class Lines {
    marked, // one line: a line feed is marked like any other control
    kept, // a block of lines (a command, a diff line, a reason): line feeds and tabs stay as they are
};

QString shown(const QString& text, Lines lines = Lines::marked);
QStringList shown(const QStringList& texts, Lines lines = Lines::marked);

// Whether `shown` would mark the character.
bool isHidden(char32_t c);

} // namespace VisibleText
