#pragma once

#include "Platform/DesktopWindows.h"
#include "Platform/X11/X11.h"

#include <QAbstractNativeEventFilter>
#include <QRegion>
#include <QSet>
#include <QString>

#include <optional>

class QWindow;

// The EWMH side of the X11 layer: window states, the active window, the input shape, and the
// root-window property changes that tell of a new desktop or active window.
namespace X11Ewmh {

// Keeps `window` above other windows and on every desktop; call after it is shown.
void keepAboveOnAllDesktops(QWindow* window);
// Sets the region of `window` (in its own coordinates) that receives pointer input; everywhere
// else clicks reach the windows below.
void setInputRegion(QWindow* window, const QRegion& region);
// Gives the frame a window manager put `window` in the window's input shape, so that a click
// beside the window's input region goes through the frame too: openbox shapes its frame after the
// window's bounding shape alone, which with a compositing manager is the whole window. Nothing
// where the window has no frame.
void shareInputShapeWithFrame(QWindow* window);
// Sets the region of `window` (in its own coordinates) that is shown at all; none removes the
// bounding shape, so the whole window shows.
void setBoundingRegion(QWindow* window, const std::optional<QRegion>& region);
// Whether a compositing manager owns the screen's _NET_WM_CM_S selection (and so blends
// transparent windows into the desktop).
bool compositingManagerRunning();
X11::Window activeWindow();
// Asks the window manager to activate `window` (as a pager would, so focus stealing rules allow it).
void activate(X11::Window window);
// Asks the window manager to stack `window` above its siblings, as a pager would.
void raise(X11::Window window);
// Sets the X server's keyboard focus to `window` itself, as of `time` (the server refuses a time
// older than its last focus change); for a window no window manager activates (override-redirect).
void focus(X11::Window window, uint32_t time);
// Lets go of the keyboard focus: with no X window to go back to, a Wayland compositor gives the
// keys back to the window of its own that had them.
void dropFocus();
// Whether the window manager places windows of the desktop type (beneath all others).
bool desktopWindowsSupported();

// The startup id of the launch whose link is being handled (its DESKTOP_STARTUP_ID), while it is:
// the desktop stamps it with the time of the user's key press or click that started the launch.
void setLaunchStartupId(const QByteArray& id);
QByteArray launchStartupId();
// The server time in a startup id ("…_TIME12345"); none when it carries none.
std::optional<uint32_t> startupTime(const QByteArray& id);
// Tells the desktop the launch of that startup id is complete, so its busy pointer ends.
void completeStartup(const QByteArray& id);

// Another application's full-screen window that covers `screen` (device-independent), the top one
// where several do, or none.
X11::Window fullScreenWindow(const QRect& screen);
// The window `window` is transient for (WM_TRANSIENT_FOR), or none.
X11::Window transientFor(X11::Window window);
void setTransientFor(X11::Window window, X11::Window parent);

// A window the window manager manages, with its owner's process id and WM_CLASS.
struct ClientWindow {
    X11::Window id = 0;
    qint32 pid = 0;
    QString instance;
    QString className;
};
// The managed windows in stacking order, bottom to top; empty without a window manager.
QList<ClientWindow> clientWindows();
// The windows above `window` up to the root, nearest first (a terminal's WINDOWID may name an
// inner window of its top-level window).
QList<X11::Window> parents(X11::Window window);

} // namespace X11Ewmh

class X11DesktopWindows final : public DesktopWindows, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit X11DesktopWindows(QObject* parent = nullptr);
    ~X11DesktopWindows() override;

    bool hasFullScreenWindow(const QRect& screen) const override;
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    void watchClients();

    X11::Atom m_activeAtom = 0;
    X11::Atom m_desktopAtom = 0;
    X11::Atom m_stackingAtom = 0;
    X11::Atom m_stateAtom = 0;
    QSet<X11::Window> m_clients; // whose state changes this app is told of
};
