#pragma once

#include "Platform/Wayland/WaylandSession.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// Global keys on a Wayland desktop belong to the desktop: an application can't grab a key there
// (an X11 grab through XWayland fires only while an X window has focus). The user binds a key in
// the desktop's own shortcut settings to the command that toggles the notch; this says how, per
// desktop, and on GNOME adds the binding itself.
namespace DesktopShortcut {

enum class Desktop {
    X11, // the app's own key grabs work
    Portal, // the desktop's shortcuts portal binds the app's keys
    Gnome, // custom keybindings in gsettings
    Sway, // a bindsym line in the config
    Kde, // System Settings' shortcuts
    Other, // another Wayland desktop
};

// The desktop of a session: the notch's platform and XDG_CURRENT_DESKTOP ("GNOME", "ubuntu:GNOME",
// "sway", "KDE").
Desktop detect(WaylandSession::Notch notch, bool waylandSession, const QByteArray& currentDesktop);
// This session's: the portal's where it binds the keys, else the detected desktop.
Desktop current();
// Whether nothing takes the app's global keys in this session until the user binds a key in the
// desktop's own settings: a Wayland desktop without a shortcuts portal that binds them.
bool userBindsKeys();

// The command a desktop runs to open the link halvane://<host>: by name when that name finds this
// executable.
QString linkCommand(const QString& host);
// The command that toggles the notch.
QString toggleCommand();

struct Advice {
    QString note; // what the keys page says; empty where the app's own keys work
    QString bindLine; // a line to paste into the desktop's configuration, if it has one
    bool canAdd = false; // the app can add the binding itself
};
Advice advice(Desktop desktop, const QString& command);
// The clip cycler's key on a desktop that owns the keys: the line that says how to bind it to
// `command`, or how it steps where the desktop's shortcuts portal binds it; empty on X11.
QString cycleAdvice(Desktop desktop, const QString& command);
// A desktop's binding runs the cycle's command on each press and nothing tells when the keys are
// let go: the item shown is pasted once no press came for this long (the clip cycler's wait).
inline constexpr int cycleSettleMs = 800;
// The key caps of the clip cycler's key where something takes it for the app (its own grabs, or
// the desktop's shortcuts portal); none where nothing is bound until the user binds a key.
QStringList cycleKeys(Desktop desktop);
// What the clip cycler's key does in this session, as the Clipboard tab's help says it: held and
// released on X11, a press a step where a portal binds it, nothing until the user binds one.
QString cycleTip(Desktop desktop);

// GNOME's custom keybindings: the list after adding `path`, from gsettings' printed list
// ("@as []", "['/a/', '/b/']"), and back in gsettings' form.
QStringList parseList(const QString& printed);
QString printList(const QStringList& paths);

// Adds Ctrl+Alt+Space → `command` to GNOME's custom keybindings (kept if already there). Gives
// the error to show, empty on success.
QString addToGnome(const QString& command);

} // namespace DesktopShortcut
