#pragma once

#include <cstdint>

struct wl_compositor;
struct wl_display;
struct wl_event_queue;
struct wl_seat;
struct wl_shm;
struct xdg_wm_base;
struct zwlr_layer_shell_v1;
class QWindow;

// The globals the notch's own surfaces need, bound on Qt's Wayland connection (a surface belongs
// to one connection) through an event queue of their own: Qt never dispatches their events, and
// the notch never dispatches Qt's. Qt's thread reads the connection for every queue but dispatches
// only its own, so this queue is dispatched by its owner (dispatchPending) whenever the loop falls
// idle, and at once by a roundtrip.
struct LayerShellConnection {
    LayerShellConnection() = default;
    LayerShellConnection(const LayerShellConnection&) = delete;
    LayerShellConnection& operator=(const LayerShellConnection&) = delete;
    ~LayerShellConnection();

    // Binds what the compositor offers of the globals below; false without a layer shell or a
    // compositor, which the log then tells.
    bool bind();
    // Until the compositor answers a commit with a configure, a surface may not show a picture.
    void roundtrip() const;
    void dispatchPending() const;
    void flush() const;

    wl_display* display = nullptr;
    wl_event_queue* queue = nullptr;
    wl_compositor* compositor = nullptr;
    zwlr_layer_shell_v1* shell = nullptr;
    uint32_t shellVersion = 0;
    xdg_wm_base* wmBase = nullptr;
    wl_seat* seat = nullptr;
    wl_shm* shm = nullptr;
};

// The layer shell's keyboard values: the on-demand one (focus as the user gives it, by a click)
// from the protocol's fourth version on.
namespace LayerShellKeyboard {
constexpr uint32_t kNone = 0;
constexpr uint32_t kExclusive = 1;
constexpr uint32_t kOnDemand = 2;
constexpr uint32_t kOnDemandSince = 4;
}

// A resource of Qt's Wayland platform: of `window` ("surface"), or of the integration
// ("wl_display", "serial"); null where Qt runs elsewhere.
void* qtWaylandResource(const char* resource, QWindow* window = nullptr);
