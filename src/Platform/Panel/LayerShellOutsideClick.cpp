#include "Platform/Panel/LayerShellOutsideClick.h"

#include "Platform/Compositors/CompositorFocus.h"
#include "Platform/Panel/LayerShellConnection.h"
#include "Support/Log.h"

// The protocol names an argument "namespace", a keyword of C++.
#define namespace layer_namespace
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#undef namespace
#include "xdg-shell-client-protocol.h"

#include <QObject>

#include <wayland-client.h>

namespace {

void grabSurfaceConfigure(void*, xdg_surface* surface, uint32_t serial) { xdg_surface_ack_configure(surface, serial); }

const xdg_surface_listener kGrabSurfaceListener{grabSurfaceConfigure};

void grabConfigure(void*, xdg_popup*, int32_t, int32_t, int32_t, int32_t) { }
void grabDone(void* data, xdg_popup*) { static_cast<LayerShellOutsideClick*>(data)->grabEnded(); }
void grabRepositioned(void*, xdg_popup*, uint32_t) { }

const xdg_popup_listener kGrabListener{grabConfigure, grabDone, grabRepositioned};

} // namespace

LayerShellOutsideClick::LayerShellOutsideClick(LayerShellConnection& connection, QObject* context, std::function<void()> clicked)
    : m_connection(connection)
    , m_context(context)
    , m_clicked(std::move(clicked))
{
}

LayerShellOutsideClick::~LayerShellOutsideClick() { stop(); }

// sway tells of every window the user focuses, by a click on it, its title bar or its tab: the
// click goes on to that window, and no grab is needed. Other compositors tell nothing.
void LayerShellOutsideClick::start(zwlr_layer_surface_v1* layer)
{
    if (m_focusWatch || m_grab)
        return;
    if (CompositorFocus::socketPath()) {
        auto watch = std::make_unique<CompositorFocus::FocusWatch>();
        if (watch->watching()) {
            const quint64 number = ++m_watchNumber;
            QObject::connect(
                watch.get(), &CompositorFocus::FocusWatch::windowFocused, m_context,
                [this, number] {
                    if (!m_focusWatch || m_watchNumber != number)
                        return;
                    m_focusWatch.reset();
                    if (m_clicked)
                        m_clicked();
                },
                Qt::QueuedConnection);
            m_focusWatch = std::move(watch);
            return;
        }
    }
    if (m_connection.wmBase && m_connection.seat && !m_grabRefused)
        startGrab(layer);
}

void LayerShellOutsideClick::stop()
{
    m_focusWatch.reset();
    endGrab();
}

// The popup is never given a picture: it exists for its grab alone, which the compositor ends
// (popup_done) at a click on a surface of another client. A compositor that refuses the grab
// ends it at once.
void LayerShellOutsideClick::startGrab(zwlr_layer_surface_v1* layer)
{
    m_grabSurface = wl_compositor_create_surface(m_connection.compositor);
    m_grabXdg = xdg_wm_base_get_xdg_surface(m_connection.wmBase, m_grabSurface);
    xdg_surface_add_listener(m_grabXdg, &kGrabSurfaceListener, this);
    m_grabPlace = xdg_wm_base_create_positioner(m_connection.wmBase);
    xdg_positioner_set_size(m_grabPlace, 1, 1);
    xdg_positioner_set_anchor_rect(m_grabPlace, 0, 0, 1, 1);
    m_grab = xdg_surface_get_popup(m_grabXdg, nullptr, m_grabPlace);
    xdg_popup_add_listener(m_grab, &kGrabListener, this);
    zwlr_layer_surface_v1_get_popup(layer, m_grab);
    const auto serial = uint32_t(quintptr(qtWaylandResource("serial")));
    xdg_popup_grab(m_grab, m_connection.seat, serial);
    m_grabEnded = false;
    wl_surface_commit(m_grabSurface);
    m_connection.roundtrip();
    if (m_grabEnded) {
        m_grabRefused = true;
        endGrab();
        Log::line(QStringLiteral("the compositor refuses the notch a pointer grab: a click in another window "
                                 "doesn't close the open notch (the pointer leaving it, Escape and the toggle do)"));
    }
}

void LayerShellOutsideClick::endGrab()
{
    if (m_grab)
        xdg_popup_destroy(m_grab);
    if (m_grabPlace)
        xdg_positioner_destroy(m_grabPlace);
    if (m_grabXdg)
        xdg_surface_destroy(m_grabXdg);
    if (m_grabSurface)
        wl_surface_destroy(m_grabSurface);
    m_grab = nullptr;
    m_grabPlace = nullptr;
    m_grabXdg = nullptr;
    m_grabSurface = nullptr;
}

// Told while the queue is dispatched: the click is told once that is done.
void LayerShellOutsideClick::grabEnded()
{
    m_grabEnded = true;
    QMetaObject::invokeMethod(
        m_context,
        [this] {
            if (!m_grab || !m_grabEnded)
                return;
            endGrab();
            if (m_clicked)
                m_clicked();
        },
        Qt::QueuedConnection);
}
