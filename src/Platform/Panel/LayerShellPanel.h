#pragma once

#include "Platform/DesktopWindows.h"
#include "Platform/Panel/NotchWindowLayer.h"
#include "Platform/Panel/SurfacePointerMonitor.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

struct LayerShellConnection;
struct wl_surface;
struct zwlr_layer_surface_v1;
class LayerShellOutsideClick;
class LayerShellPointerProbe;
class QObject;
class QScreen;

// The notch panel on a Wayland compositor with a layer shell: the window's own surface takes the
// layer role (anchored to the top edge, centred, no exclusive zone), so the compositor places it
// and keeps it above the other windows. The top layer is drawn under a focused full-screen window,
// the overlay layer above it: the panel is in the overlay layer while it is to show over one. Its
// input region is the drawn areas. It asks for the keyboard only when an opening asks for it or the
// user clicks into the open panel: a compositor may hand the keys to a surface that merely offers
// to take them (sway 1.7 does), so the pointer's opening offers nothing. While it holds the keys a
// click in another application's window closes it (LayerShellOutsideClick). Qt gives the window no
// shell role of its own (it is made with the bypass hint, which the Wayland platform honours when
// QT_WAYLAND_USE_BYPASSWINDOWMANAGERHINT is set).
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

    // Where the pointer is on the desktop, wherever it is (LayerShellPointerProbe).
    std::optional<QPoint> locatePointer();

    // The size the compositor last configured, for tests and the log.
    QSize configuredSize() const { return m_configured; }
    void configured(uint32_t serial, uint32_t width, uint32_t height);
    void closed();

private:
    bool attach();
    void detach();
    void applyState();
    void applyInputRegion();
    bool watchWanted() const;
    void updateWatch();
    void clickedInside();
    uint32_t layer() const;
    QScreen* screenOfFrame() const;
    void moveToScreen();

    QPointer<QWindow> m_window;
    std::unique_ptr<LayerShellConnection> m_connection;
    wl_surface* m_surface = nullptr;
    zwlr_layer_surface_v1* m_layer = nullptr;
    QRect m_frame;
    QRegion m_input;
    QSize m_configured;
    bool m_open = false;
    bool m_focus = false;
    bool m_above = false; // in the overlay layer
    QScreen* m_screen = nullptr; // the screen the layer surface was made on
    std::function<void()> m_outsideClick;
    QPointer<QObject> m_watcher; // the window's presses, and our queue's events between Qt's
    std::unique_ptr<LayerShellOutsideClick> m_outside;
    std::unique_ptr<LayerShellPointerProbe> m_pointerProbe;
};

// Other applications' windows can't be read on Wayland: none counts as full screen.
class NoDesktopWindows final : public DesktopWindows {
    Q_OBJECT
public:
    using DesktopWindows::DesktopWindows;
    bool hasFullScreenWindow(const QRect&) const override { return false; }
};
