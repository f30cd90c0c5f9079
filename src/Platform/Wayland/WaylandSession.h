#pragma once

#include <QByteArray>
#include <QString>

// What the session offers the notch, found once at start: an X11 server (or XWayland beside a
// Wayland compositor) and whether the compositor lets a client be a layer of the desktop.
namespace WaylandSession {

enum class Notch {
    X11, // an X11 desktop: an X window, placed and stacked by the window manager
    XWayland, // a Wayland compositor without a layer shell: an X window through XWayland, placed by us
    LayerShell, // a Wayland compositor with a layer shell: a layer surface of its own
    None, // neither: the stores, hooks and tray run, the notch doesn't
};

struct Facts {
    QByteArray forced; // HALVANE_PLATFORM: "x11", "wayland" or empty
    bool display = false; // DISPLAY names an X server (or XWayland)
    bool wayland = false; // WAYLAND_DISPLAY names a compositor
    bool layerShell = false; // the compositor offers zwlr_layer_shell_v1
};

struct Choice {
    Notch notch = Notch::None;
    QByteArray qpa; // the Qt platform to run on ("xcb", "wayland", "offscreen")
    QString line; // the one log line that tells the user the choice
};

// Pure: the choice for these facts.
Choice choose(const Facts& facts);

// The facts of this process's environment; asks the compositor (a short connection of its own)
// only when WAYLAND_DISPLAY is set.
Facts facts();

// Whether the compositor at WAYLAND_DISPLAY offers the global of that interface name.
bool offers(const char* interfaceName);

// The platform the notch can live on: a layer surface where the Wayland compositor offers a layer
// shell, else an X window (X11, or XWayland beside a compositor without one); without either the
// app still runs its stores, hooks and tray, through Wayland where it can and else with no screen.
// HALVANE_PLATFORM=x11|wayland forces the choice, and a QT_QPA_PLATFORM already set stands. Called
// once, before the application object exists: sets the Qt platform and current(). Gives whether
// it chose, so the choice can be taken back before any child inherits it, and the line that tells
// the user what it chose.
bool chooseAtStart(QString* line);

// The choice made at start (set by the start-up), X11 before any was made.
Notch current();
void setCurrent(Notch notch);

// A Wayland compositor runs this session (the app may still be on XWayland).
bool isWaylandSession();

} // namespace WaylandSession
