#pragma once

#include "Platform/DesktopWindows.h"
#include "Platform/NotchWindowLayer.h"
#include "Platform/PointerMonitor.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct wl_buffer;
struct wl_compositor;
struct wl_display;
struct wl_event_queue;
struct wl_pointer;
struct wl_seat;
struct wl_shm;
struct wl_surface;
struct xdg_popup;
struct xdg_positioner;
struct xdg_surface;
struct xdg_wm_base;
struct zwlr_layer_shell_v1;
struct zwlr_layer_surface_v1;
class QObject;
class QScreen;
namespace CompositorFocus {
class FocusWatch;
}

// The notch panel on a Wayland compositor with a layer shell: the window's own surface takes the
// layer role (anchored to the top edge, centred, no exclusive zone), so the compositor places it
// and keeps it above the other windows. The top layer is drawn under a focused full-screen window,
// the overlay layer above it: the panel is in the overlay layer while it is to show over one. Its input region is the drawn areas. It asks
// for the keyboard only when an opening asks for it or the user clicks into the open panel: a
// compositor may hand the keys to a surface that merely offers to take them (sway 1.7 does), so
// the pointer's opening offers nothing. Qt gives the window no shell role of its own (it is made
// with the bypass hint, which the Wayland platform honours when
// QT_WAYLAND_USE_BYPASSWINDOWMANAGERHINT is set).
//
// A Wayland client never sees clicks in other clients' windows, and a layer surface holding the
// keys keeps them through such a click (sway 1.7 does, whether it took them exclusively or on
// demand), though the compositor focuses the window clicked underneath. While it holds the keys
// the panel therefore learns of such clicks: on sway from its IPC, where the window clicked (its
// title bar or tab included) takes the focus and the click goes on to it; elsewhere from a pointer
// grab of an xdg popup of its own that never shows, which the compositor ends at a click outside
// this app's surfaces (that click goes nowhere else). `outsideClick` learns of either.
class LayerShellPanel final : public NotchPanel {
public:
    explicit LayerShellPanel(QWindow* window);
    ~LayerShellPanel() override;

    // Whether Qt runs on Wayland and the compositor offers the layer shell.
    static bool available();

    void setFrame(const QRect& frame) override;
    QRect frame() const override;
    void setInputRegion(const QRegion& global) override;
    void setDrawnRegion(const QRegion&) override { }
    void setOpen(bool open) override;
    bool isVisible() const override;
    void showWithoutFocus() override;
    void hide() override;
    void takeFocus() override;
    bool hasFocus() const override;
    void giveBackFocus() override;
    void setAboveFullScreen(bool above) override;

    // Called when a click lands in another application's window while the panel holds the keys.
    void setOutsideClick(std::function<void()> outsideClick) { m_outsideClick = std::move(outsideClick); }
    void grabEnded();

    // Where the pointer is on the desktop, wherever it is: each screen is covered for a moment by
    // a clear surface, and the compositor tells which one the pointer is over. The windows under
    // it see the pointer leave and come back. Nothing where the compositor tells nothing.
    std::optional<QPoint> locatePointer();
    void probeConfigured(zwlr_layer_surface_v1* probe, uint32_t serial, uint32_t width, uint32_t height);
    void pointerEntered(wl_surface* surface, QPointF local);
    void seatCapabilities(uint32_t capabilities);

    // The size the compositor last configured, for tests and the log.
    QSize configuredSize() const { return m_configured; }
    void configured(uint32_t serial, uint32_t width, uint32_t height);
    void closed();

private:
    bool bind();
    bool attach();
    void detach();
    void applyState();
    void applyInputRegion();
    void roundtrip();
    bool watchWanted() const;
    void updateWatch();
    void startWatch();
    void stopWatch();
    void startGrab();
    void endGrab();
    void clickedInside();
    uint32_t layer() const;
    QScreen* screenOfFrame() const;
    void moveToScreen();

    struct Probe {
        QScreen* screen = nullptr;
        wl_surface* surface = nullptr;
        zwlr_layer_surface_v1* layer = nullptr;
        wl_buffer* buffer = nullptr;
    };

    QPointer<QWindow> m_window;
    wl_display* m_display = nullptr;
    wl_event_queue* m_queue = nullptr;
    wl_compositor* m_compositor = nullptr;
    zwlr_layer_shell_v1* m_shell = nullptr;
    uint32_t m_shellVersion = 0;
    wl_surface* m_surface = nullptr;
    zwlr_layer_surface_v1* m_layer = nullptr;
    QRect m_frame;
    QRegion m_input;
    QSize m_configured;
    bool m_open = false;
    bool m_focus = false;
    bool m_above = false; // in the overlay layer
    xdg_wm_base* m_wmBase = nullptr;
    wl_seat* m_seat = nullptr;
    wl_surface* m_grabSurface = nullptr;
    xdg_surface* m_grabXdg = nullptr;
    xdg_positioner* m_grabPlace = nullptr;
    xdg_popup* m_grab = nullptr;
    bool m_grabEnded = false;
    bool m_grabRefused = false;
    std::unique_ptr<CompositorFocus::FocusWatch> m_focusWatch;
    wl_shm* m_shm = nullptr;
    wl_pointer* m_pointer = nullptr;
    bool m_seatHasPointer = false; // as the seat last told
    bool m_toldNoPointer = false;
    std::vector<Probe> m_probes;
    std::optional<QPoint> m_located;
    QScreen* m_screen = nullptr; // the screen the layer surface was made on
    std::function<void()> m_outsideClick;
    QPointer<QObject> m_watcher; // the window's presses, and our queue's events between Qt's
};

// The pointer as the notch's own surface sees it: a Wayland client learns where the pointer is
// only while it is over one of its surfaces, so it is followed through the window's enter, motion
// and leave; once it left, it is reported far away.
class SurfacePointerMonitor final : public PointerMonitor {
    Q_OBJECT
public:
    // `origin`: the window's top-left corner on the desktop, as the panel placed it.
    SurfacePointerMonitor(QWindow* window, std::function<QPoint()> origin);
    QPoint position() const override { return m_position; }
    // A press the window didn't see: a click in another application's window.
    void pressedElsewhere() { emit pressed(kAway); }
    // Where the pointer is once it has left the window: asked of `locate` (nothing where it can't
    // tell), and kept until the pointer comes back or the next asking.
    void setLocate(std::function<std::optional<QPoint>()> locate) { m_locate = std::move(locate); }
    void locate() override;
    bool dragInProgress() const override { return m_dragging; }

    static constexpr QPoint kAway{-100000, -100000};

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void moveTo(std::optional<QPointF> local);
    QPointer<QWindow> m_window;
    std::function<QPoint()> m_origin;
    std::function<std::optional<QPoint>()> m_locate;
    QPoint m_position = kAway;
    bool m_inside = false;
    bool m_dragging = false;
};

// Other applications' windows can't be read on Wayland: none counts as full screen.
class NoDesktopWindows final : public DesktopWindows {
    Q_OBJECT
public:
    using DesktopWindows::DesktopWindows;
    bool hasFullScreenWindow(const QRect&) const override { return false; }
};
