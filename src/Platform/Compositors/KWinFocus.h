#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Focusing a window by the process that owns it on KDE's compositor. KWin has no call for that,
// but it runs scripts handed to it on the session bus: org.kde.KWin's /Scripting loads a script
// file under a plugin name, the script's own object runs it, and unloading the name ends it.
//
// The script activates the window of the first of the processes that has one and calls back
// Done(token, found) on an object of a private bus connection of ours, so the jump learns whether
// a window came forward and can try the X11 way when none did.
namespace KWinFocus {

// The object, interface and method the script calls back.
inline constexpr const char* callbackPath = "/io/halvane/KWinFocus";
inline constexpr const char* callbackInterface = "io.halvane.KWinFocus";

// Pure: whether `name` is a unique bus name (":1.42"), the only name the script is handed.
bool isUniqueName(const QString& name);

// Pure: the script for KWin 6 (windowList, activeWindow) and KWin 5 (clientList, activeClient):
// it activates the window of the first of `pids` that has one, nearest first, then calls back
// `caller` (a unique bus name) with `token` and whether it found one. Apart from that name,
// checked by isUniqueName, it is made of numbers only; empty when the name isn't one.
QByteArray script(const QList<qint32>& pids, const QString& caller, quint64 token);

// Activates the window of the first of `pids` that has one through KWin, in a Wayland session
// whose session bus has org.kde.KWin. False when none has, KWin isn't there or didn't answer
// within about a second (the UI waits that long at most).
bool activateFirst(const QList<qint32>& pids);

} // namespace KWinFocus
