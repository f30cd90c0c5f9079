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

// A command, a path, a URL or a file name as shown: marked as by `shown`, and laid out left to
// right whatever its letters, each run of letters and digits in its own direction, so the runs
// read on screen in the order they stand, which is the order they run in. Without such a run,
// a line takes its direction from its first letter and moves the runs around the right-to-left
// ones ("rm ./build אבג 1 2" reads "rm ./build 2 1 אבג"). Each line starts with a left-to-right
// mark and each run is a first-strong isolate; a text with nothing written right to left comes
// back as `shown` gives it. What is copied, opened or run is the text as it came, never this.
QString literal(const QString& text, Lines lines = Lines::marked);

// Whether `literal` put the character there to order the runs (the marks it adds).
bool isOrdering(char32_t c);

// Whether `shown` would mark the character.
bool isHidden(char32_t c);

} // namespace VisibleText
