#pragma once

// Qt's own lines that repeat one harmless fact many times a session. Qt's Wayland platform warns
// of a wl_keyboard.leave for a surface it doesn't hold as focused each time the compositor moves
// the seat to another keyboard (a virtual keyboard typing, the paste's own): the first such line
// stays in the log, the rest go. Every other message passes to the handler that was there.
namespace QtNoise {

void install();

} // namespace QtNoise
