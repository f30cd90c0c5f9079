#pragma once

#include <QByteArray>
#include <QList>
#include <QPoint>
#include <QRect>

#include <cstdint>
#include <optional>

struct xcb_connection_t;
class QWindow;

namespace QNativeInterface {
struct QX11Application;
}

// The X11 connection Qt already holds, and the few helpers every X11 service of the platform
// layer shares. Everything answers "nothing" when the application doesn't run on X11.
namespace X11 {

// The X11 side of the running QGuiApplication; none without one or on another platform.
QNativeInterface::QX11Application* native();

using Window = uint32_t;
using Atom = uint32_t;

// True when Qt runs on the xcb platform (X11 or XWayland).
bool available();
xcb_connection_t* connection();
Window root();
Atom atom(const char* name);
// Whether the X server has the extension of that name ("XFIXES"); asked once per name.
bool hasExtension(const char* name);

// The X server counts device pixels; Qt lays out in device-independent ones (half as many with
// QT_SCALE_FACTOR=2 or a 192 dpi desktop). Positions and rectangles read from the X server pass
// through these, with the scale of the screen they lie on; shapes sent to it are scaled by their
// window's ratio (X11Ewmh).
QPoint toLogical(QPoint device);
QRect toLogical(const QRect& device);

// A 32-bit property (CARDINAL, WINDOW, ATOM lists); empty when absent or unreadable.
QList<uint32_t> cardinals(Window window, Atom property, Atom type);
// The window's rectangle on the desktop (device-independent, as Qt's), if it can be read.
std::optional<QRect> rootGeometry(Window window);

// The modifier bit (XCB_MOD_MASK_*) that Super_L or Super_R sits on in the server's modifier map;
// Mod4, where most desktops put it, when neither key is mapped or without a connection.
uint16_t superMask();

// The X server's time now, read from a property change of a window of its own; XCB_CURRENT_TIME
// (0) without a connection. A request stamped with it tells the window manager when the user
// acted, where a stamp of 0 leaves it to guess.
uint32_t serverTime();

// Sends a _NET_* client message to the root window, as EWMH asks of pagers and applications.
void sendRootMessage(Window window, Atom type, const uint32_t (&data)[5]);

} // namespace X11
