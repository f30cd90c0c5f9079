#pragma once

#include <QPoint>
#include <QPointF>

#include <cstdint>
#include <optional>
#include <vector>

struct LayerShellConnection;
struct wl_buffer;
struct wl_pointer;
struct wl_surface;
struct zwlr_layer_surface_v1;
class QScreen;

// Where the pointer is on the desktop, wherever it is, for a Wayland client that learns of the
// pointer only over its own surfaces: each screen is covered for a moment by a clear layer surface
// of the overlay layer, and the compositor tells which one the pointer enters. The windows under
// it see the pointer leave and come back. A seat without a pointer is never asked for one (a
// protocol error that ends the connection).
class LayerShellPointerProbe final {
public:
    // Listens to the seat of `connection`, which outlives the probe.
    explicit LayerShellPointerProbe(LayerShellConnection& connection);
    ~LayerShellPointerProbe();
    LayerShellPointerProbe(const LayerShellPointerProbe&) = delete;
    LayerShellPointerProbe& operator=(const LayerShellPointerProbe&) = delete;

    // Nothing where the compositor tells nothing, with one screen (the pointer can only be on it)
    // and without a pointer.
    std::optional<QPoint> locate();

    void configured(zwlr_layer_surface_v1* layer, uint32_t serial, uint32_t width, uint32_t height);
    void pointerEntered(wl_surface* surface, QPointF local);
    void seatCapabilities(uint32_t capabilities);

private:
    struct Cover {
        QScreen* screen = nullptr;
        wl_surface* surface = nullptr;
        zwlr_layer_surface_v1* layer = nullptr;
        wl_buffer* buffer = nullptr;
    };

    LayerShellConnection& m_connection;
    wl_pointer* m_pointer = nullptr;
    bool m_seatHasPointer = false; // as the seat last told
    bool m_toldNoPointer = false;
    std::vector<Cover> m_covers;
    std::optional<QPoint> m_located;
};
