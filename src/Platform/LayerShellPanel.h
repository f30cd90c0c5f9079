#pragma once

#include "Platform/DesktopWindows.h"
#include "Platform/NotchWindowLayer.h"
#include "Platform/PointerMonitor.h"

#include <QPointer>

#include <functional>
#include <optional>

struct wl_compositor;
struct wl_display;
struct wl_event_queue;
struct wl_surface;
struct zwlr_layer_shell_v1;
struct zwlr_layer_surface_v1;

// The notch panel on a Wayland compositor with a layer shell: the window's own surface takes the
// layer role (top layer, anchored to the top edge, centred, no exclusive zone), so the compositor
// places it and keeps it above the other windows. Its input region is the drawn areas; it takes
// keyboard focus only while open, and at once only when an opening asks for it. Qt gives the
// window no shell role of its own (it is made with the bypass hint, which the Wayland platform
// honours when QT_WAYLAND_USE_BYPASSWINDOWMANAGERHINT is set).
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
    bool dragInProgress() const override { return m_dragging; }

    static constexpr QPoint kAway{-100000, -100000};

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void moveTo(std::optional<QPointF> local);
    QPointer<QWindow> m_window;
    std::function<QPoint()> m_origin;
    QPoint m_position = kAway;
    bool m_dragging = false;
};

// Other applications' windows can't be read on Wayland: none counts as full screen.
class NoDesktopWindows final : public DesktopWindows {
    Q_OBJECT
public:
    using DesktopWindows::DesktopWindows;
    bool hasFullScreenWindow(const QRect&) const override { return false; }
};
