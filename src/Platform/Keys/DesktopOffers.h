#pragma once

#include "Platform/Keys/DesktopShortcut.h"

#include <QString>

// What this session's desktop offers the app's global keys, so that whoever explains them (the
// settings' panes) says what will happen without asking which desktop it is. Whether other apps'
// copies are seen and whether a paste can be typed are the clipboard's and the keyboard's own
// questions (`ClipboardService`, `PasteKeyboard`).
struct DesktopOffers {
    // Who takes the app's global keys.
    enum class Keys {
        Own, // the app grabs them itself, and sees a held key let go
        Desktop, // the desktop's shortcuts portal binds them for the app: each press arrives, no release
        UserBinds, // nothing, until the user binds a key in the desktop's own shortcut settings
    };
    Keys keys = Keys::Own;
    // Where the app doesn't grab its keys, how the notch's key and the clip cycler's are bound
    // here (or what the portal's binding means); empty where it does.
    DesktopShortcut::Advice toggle;
    QString cycle;

    // Whether the combinations the app names (Ctrl+Alt+Space, Super+Shift+V) work as they are.
    bool keysTaken() const { return keys != Keys::UserBinds; }

    static DesktopOffers of(DesktopShortcut::Desktop desktop);
    static DesktopOffers current();
};
