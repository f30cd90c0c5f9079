#pragma once

#include "Platform/PasteKeys.h"

#include <QObject>
#include <QString>

#include <functional>
#include <utility>

class Defaults;

// The keyboard as the clip cycler uses it while a cycle runs: whether Super and Shift are still
// held, the window a paste goes to, the paste itself and the bell. On a Wayland compositor with a
// virtual keyboard, that keyboard and the active window it tells; on a Wayland desktop without
// one, the desktop portal's remote-desktop keyboard once the user allows it; on X11 the core
// protocol and XTest; without any nothing can be typed and nothing is held.
class PasteKeyboard {
public:
    // Whether a paste was typed; false where it couldn't be, the user then pastes.
    using Done = std::function<void(bool typed)>;

    // The keyboards a paste can be typed on, in the order they are chosen.
    enum class Kind { VirtualKeyboard,
                      Portal,
                      X11,
                      Nothing };
    struct Offers {
        bool waylandSession = false;
        bool virtualKeyboard = false; // the compositor's zwp_virtual_keyboard_v1
        bool portalKeyboard = false; // the desktop portal's RemoteDesktop with a keyboard
        bool x11 = false; // an X server, XWayland included
    };

    virtual ~PasteKeyboard() = default;

    // Super and Shift are both down right now.
    virtual bool superAndShiftHeld() = 0;
    // Whether superAndShiftHeld() knows: a Wayland client is told nothing of the keys typed into
    // other applications.
    virtual bool tellsHeldKeys() { return true; }
    // Typing into every window takes a keyboard the desktop offers (a Wayland compositor's
    // virtual keyboard, or its remote-desktop portal once the user allows it), not XTest, which
    // reaches only X windows there.
    virtual bool typesThroughDesktop() { return false; }
    // Keys can be typed into other applications' windows (the display has XTest).
    virtual bool canType() = 0;
    // WM_CLASS (instance, class) of the focused window; empty strings when there is none.
    virtual std::pair<QString, QString> focusedWindowClass() = 0;
    // Runs `then` (on `context`'s thread, never once `context` is gone) when focusedWindowClass()
    // tells the window that has the keyboard now: a compositor tells another client which window
    // is active only a moment after the keyboard moved, as when the notch has just let it go. At
    // once where the answer is always current.
    virtual void whenFocusSettles(QObject* context, std::function<void()> then)
    {
        Q_UNUSED(context)
        then();
    }
    // A paste may follow soon: a keyboard that needs time to be ready gets ready.
    virtual void prepare() { }
    // Lets go of every modifier still held, so that nothing merges into the paste, then types
    // `stroke`; `done` (if any) learns whether it was typed, at once or once the keyboard the
    // user has to allow is allowed or refused.
    virtual void typePaste(PasteKeys::Stroke stroke, Done done) = 0;
    virtual void bell() = 0;

    // The display's keyboard; the first call's `settings` keep what the desktop's portal hands
    // back for the process's life.
    static PasteKeyboard& shared(Defaults& settings);
    // Pure: the keyboard chosen for what the session offers. A compositor's own virtual keyboard
    // asks no one; XTest reaches only X windows on a Wayland desktop, where the portal's keyboard
    // reaches every window, with the user's consent.
    static Kind choose(const Offers& offers);

protected:
    static void finish(const Done& done, bool typed)
    {
        if (done)
            done(typed);
    }
};
