#pragma once

#include <QList>
#include <QString>

#include <cstdint>

// The keystroke that pastes the clipboard into a window, by the program that owns the window
// (its WM_CLASS). Text fields and editors take Ctrl+V. Terminals can't, since Ctrl+V is a
// control character there: most take Ctrl+Shift+V, while xterm and the rxvt family bind no
// clipboard key at all and paste the PRIMARY selection with Shift+Insert.
namespace PasteKeys {

enum class Stroke {
    CtrlV,
    CtrlShiftV,
    ShiftInsert, // pastes PRIMARY, which must hold the text as well
};

// The stroke for a window whose WM_CLASS is (`instance`, `className`), compared without case;
// Ctrl+V for any program the table doesn't list, and for no window at all.
Stroke forWindowClass(const QString& instance, const QString& className);

// The stroke's keys by their Linux input codes, in the order they are pressed.
QList<uint32_t> evdevKeys(Stroke stroke);
// The same keys by their X keysyms (Control_L, Shift_L, v, Insert), whatever the layout puts them on.
QList<uint32_t> keysyms(Stroke stroke);

// The stroke in the desktop's words ("Ctrl+Shift+V").
QString text(Stroke stroke);

// The stroke pastes the PRIMARY selection rather than the clipboard.
inline bool readsPrimary(Stroke stroke) { return stroke == Stroke::ShiftInsert; }

} // namespace PasteKeys
