#pragma once

#include "Platform/PasteKeys.h"

#include <QString>

#include <utility>

// The keyboard as the clip cycler uses it while a cycle runs: whether Super and Shift are still
// held, the window a paste goes to, the paste itself and the bell. On a Wayland compositor with a
// virtual keyboard, that keyboard and the active window it tells; on X11 the core protocol and
// XTest; without either nothing can be typed and nothing is held.
class PasteKeyboard {
public:
    virtual ~PasteKeyboard() = default;

    // Super and Shift are both down right now.
    virtual bool superAndShiftHeld() = 0;
    // Whether superAndShiftHeld() knows: a Wayland client is told nothing of the keys typed into
    // other applications.
    virtual bool tellsHeldKeys() { return true; }
    // Keys can be typed into other applications' windows (the display has XTest).
    virtual bool canType() = 0;
    // WM_CLASS (instance, class) of the focused window; empty strings when there is none.
    virtual std::pair<QString, QString> focusedWindowClass() = 0;
    // A paste may follow soon: a keyboard that needs time to be ready gets ready.
    virtual void prepare() { }
    // Lets go of every modifier still held, so that nothing merges into the paste, then types
    // `stroke`.
    virtual void typePaste(PasteKeys::Stroke stroke) = 0;
    virtual void bell() = 0;

    // The display's keyboard.
    static PasteKeyboard& shared();
};
