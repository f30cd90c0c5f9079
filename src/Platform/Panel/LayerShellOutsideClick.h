#pragma once

#include <QPointer>

#include <functional>
#include <memory>

struct LayerShellConnection;
struct wl_surface;
struct xdg_popup;
struct xdg_positioner;
struct xdg_surface;
struct zwlr_layer_surface_v1;
class QObject;
namespace CompositorFocus {
class FocusWatch;
}

// A click in another application's window while the notch's layer surface holds the keys. A
// Wayland client never sees clicks in other clients' windows, and a layer surface holding the keys
// keeps them through such a click (sway 1.7 does, whether it took them exclusively or on demand),
// though the compositor focuses the window clicked underneath. On sway the click is learnt from its
// IPC, where the window clicked (its title bar or tab included) takes the focus and the click goes
// on to it; elsewhere from a pointer grab of an xdg popup of the surface's own that never shows,
// which the compositor ends at a click outside this app's surfaces (that click goes nowhere else).
class LayerShellOutsideClick final {
public:
    // `clicked` is called on `context`'s thread, once a watch learns of a click, and never once
    // `context` is gone. `connection` outlives the watch.
    LayerShellOutsideClick(LayerShellConnection& connection, QObject* context, std::function<void()> clicked);
    ~LayerShellOutsideClick();
    LayerShellOutsideClick(const LayerShellOutsideClick&) = delete;
    LayerShellOutsideClick& operator=(const LayerShellOutsideClick&) = delete;

    // Watches for clicks outside `layer`'s surface, unless a watch runs already; a click ends it.
    void start(zwlr_layer_surface_v1* layer);
    void stop();

    void grabEnded();

private:
    void startGrab(zwlr_layer_surface_v1* layer);
    void endGrab();

    LayerShellConnection& m_connection;
    QPointer<QObject> m_context;
    std::function<void()> m_clicked;
    std::unique_ptr<CompositorFocus::FocusWatch> m_focusWatch;
    // Counts the watches started: a focus event queued by a watch that has since been replaced
    // (even by one at the same address) is told apart by its number.
    quint64 m_watchNumber = 0;
    wl_surface* m_grabSurface = nullptr;
    xdg_surface* m_grabXdg = nullptr;
    xdg_positioner* m_grabPlace = nullptr;
    xdg_popup* m_grab = nullptr;
    bool m_grabEnded = false;
    bool m_grabRefused = false;
};
