/*
 * Finds the desktop position of the pointer by laying a transparent layer surface over the screens
 * and taking the position from the enter event that follows. locate() runs the whole cycle in one
 * blocking call: it makes the covers, dispatches events through round trips, then destroys the
 * covers. Meanwhile the C listeners pass events to configured() and pointerEntered(), which work
 * on the shared m_covers and m_located. The seat's capabilities must have arrived before the first
 * pointer is requested.
 */
#include "Platform/Panel/LayerShellPointerProbe.h"

#include "Platform/Panel/LayerShellConnection.h"
#include "Support/Log.h"

// The protocol names an argument "namespace", a keyword of C++.
#define namespace layer_namespace
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#undef namespace

#include <QGuiApplication>
#include <QScreen>
#include <QSize>
#include <qpa/qplatformnativeinterface.h>

#include <wayland-client.h>

#include <sys/mman.h>
#include <unistd.h>

namespace {

void coverConfigure(void* data, zwlr_layer_surface_v1* layer, uint32_t serial, uint32_t width, uint32_t height)
{
    static_cast<LayerShellPointerProbe*>(data)->configured(layer, serial, width, height);
}

// A closed cover needs no work here: it stays in m_covers until locate() destroys it.
void coverClosed(void*, zwlr_layer_surface_v1*) { }

const zwlr_layer_surface_v1_listener kCoverListener{coverConfigure, coverClosed};

// The probe's own pointer tells only where the pointer enters a cover; Qt follows its windows
// through a pointer of its own.
void probePointerEnter(void* data, wl_pointer*, uint32_t, wl_surface* surface, wl_fixed_t x, wl_fixed_t y)
{
    static_cast<LayerShellPointerProbe*>(data)->pointerEntered(surface, QPointF(wl_fixed_to_double(x), wl_fixed_to_double(y)));
}
void probePointerLeave(void*, wl_pointer*, uint32_t, wl_surface*) { }
void probePointerMotion(void*, wl_pointer*, uint32_t, wl_fixed_t, wl_fixed_t) { }
void probePointerButton(void*, wl_pointer*, uint32_t, uint32_t, uint32_t, uint32_t) { }
void probePointerAxis(void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) { }
void probePointerFrame(void*, wl_pointer*) { }
void probePointerAxisSource(void*, wl_pointer*, uint32_t) { }
void probePointerAxisStop(void*, wl_pointer*, uint32_t, uint32_t) { }
void probePointerAxisDiscrete(void*, wl_pointer*, uint32_t, int32_t) { }
void probePointerAxisValue120(void*, wl_pointer*, uint32_t, int32_t) { }

// The entries follow the protocol's event order. Empty handlers stand in for unused events,
// because libwayland aborts when an event arrives for a null entry.
const wl_pointer_listener kProbePointerListener{probePointerEnter, probePointerLeave, probePointerMotion,
                                                probePointerButton, probePointerAxis, probePointerFrame,
                                                probePointerAxisSource, probePointerAxisStop,
                                                probePointerAxisDiscrete, probePointerAxisValue120};

void probeSeatCapabilities(void* data, wl_seat*, uint32_t capabilities)
{
    static_cast<LayerShellPointerProbe*>(data)->seatCapabilities(capabilities);
}
void probeSeatName(void*, wl_seat*, const char*) { }

const wl_seat_listener kProbeSeatListener{probeSeatCapabilities, probeSeatName};

// A clear picture of `size`: a new file's zeros are transparent black.
wl_buffer* clearBuffer(wl_shm* shm, QSize size)
{
    // Four bytes per ARGB8888 pixel: 1920 x 1080 gives a stride of 7680 and 8294400 bytes.
    const int stride = size.width() * 4;
    const int bytes = stride * size.height();
    const int fd = memfd_create("halvane-probe", MFD_CLOEXEC);
    if (fd < 0)
        return nullptr;
    wl_buffer* buffer = nullptr;
    if (ftruncate(fd, bytes) == 0) {
        wl_shm_pool* pool = wl_shm_create_pool(shm, fd, bytes);
        buffer = wl_shm_pool_create_buffer(pool, 0, size.width(), size.height(), stride, WL_SHM_FORMAT_ARGB8888);
        // The buffer keeps the pool's memory alive, so the pool can go at once. The descriptor can
        // too, as libwayland duplicates it when the request is queued.
        wl_shm_pool_destroy(pool);
    }
    close(fd);
    return buffer;
}

} // namespace

// The seat tells what devices it has once listened to: a pointer may be asked of it only while
// it has one.
LayerShellPointerProbe::LayerShellPointerProbe(LayerShellConnection& connection)
    : m_connection(connection)
{
    if (m_connection.seat) {
        wl_seat_add_listener(m_connection.seat, &kProbeSeatListener, this);
        m_connection.roundtrip();
    }
}

LayerShellPointerProbe::~LayerShellPointerProbe()
{
    if (m_pointer)
        wl_pointer_destroy(m_pointer);
}

std::optional<QPoint> LayerShellPointerProbe::locate()
{
    const LayerShellConnection& c = m_connection;
    if (!c.shell || !c.compositor || !c.shm || !c.seat || QGuiApplication::screens().size() < 2)
        return std::nullopt;
    // A pointer obtained earlier is reused, so the capability matters only before the first one.
    // The log line is written once, until the seat reports a pointer again.
    if (!m_pointer && !m_seatHasPointer) {
        if (!m_toldNoPointer)
            Log::line(QStringLiteral("the seat has no pointer: the notch stays on the screen it is on"));
        m_toldNoPointer = true;
        return std::nullopt;
    }
    if (!m_pointer) {
        m_pointer = wl_seat_get_pointer(c.seat);
        wl_pointer_add_listener(m_pointer, &kProbePointerListener, this);
    }
    for (QScreen* screen : QGuiApplication::screens()) {
        auto* output = static_cast<wl_output*>(
            QGuiApplication::platformNativeInterface()->nativeResourceForScreen("output", screen));
        if (!output)
            continue;
        Cover cover;
        cover.screen = screen;
        cover.surface = wl_compositor_create_surface(c.compositor);
        cover.layer = zwlr_layer_shell_v1_get_layer_surface(c.shell, cover.surface, output,
                                                            ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "halvane-pointer");
        zwlr_layer_surface_v1_add_listener(cover.layer, &kCoverListener, this);
        // With no size set, opposite edges must both be anchored; the compositor then chooses the
        // size and sends it in the configure.
        zwlr_layer_surface_v1_set_anchor(cover.layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM | ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
        // -1 ignores the space other panels reserve, so the cover starts at the screen's corner,
        // from which pointerEntered() counts.
        zwlr_layer_surface_v1_set_exclusive_zone(cover.layer, -1);
        // This commit carries no buffer: it asks for the first configure, and attaching a picture
        // before that is a protocol error.
        wl_surface_commit(cover.surface);
        m_covers.push_back(cover);
    }
    // Drops the previous call's answer, which would otherwise end the loop before its first round
    // trip.
    m_located.reset();
    // The configure, the picture that maps each cover, and the compositor's word of the pointer.
    for (int turn = 0; turn < 4 && !m_located; ++turn)
        c.roundtrip();
    for (const Cover& cover : m_covers) {
        // The role object goes before the surface it belongs to.
        zwlr_layer_surface_v1_destroy(cover.layer);
        wl_surface_destroy(cover.surface);
        if (cover.buffer)
            wl_buffer_destroy(cover.buffer);
    }
    m_covers.clear();
    c.flush();
    return m_located;
}

void LayerShellPointerProbe::configured(zwlr_layer_surface_v1* layer, uint32_t serial, uint32_t width, uint32_t height)
{
    for (Cover& cover : m_covers) {
        if (cover.layer != layer)
            continue;
        // The acknowledgement must precede the commit that answers this configure. Later
        // configures reuse the first buffer; a zero width or height creates none, leaving the
        // cover unmapped.
        zwlr_layer_surface_v1_ack_configure(layer, serial);
        if (!cover.buffer && width && height)
            cover.buffer = clearBuffer(m_connection.shm, QSize(int(width), int(height)));
        if (cover.buffer)
            wl_surface_attach(cover.surface, cover.buffer, 0, 0);
        wl_surface_commit(cover.surface);
    }
}

void LayerShellPointerProbe::seatCapabilities(uint32_t capabilities)
{
    m_seatHasPointer = capabilities & WL_SEAT_CAPABILITY_POINTER;
    if (m_seatHasPointer)
        m_toldNoPointer = false;
}

void LayerShellPointerProbe::pointerEntered(wl_surface* surface, QPointF local)
{
    // Enter events for surfaces other than the covers are ignored. On a screen at (1920, 0), a
    // local (100.6, 50.2) rounds to (101, 50) and gives (2021, 50).
    for (const Cover& cover : m_covers)
        if (cover.surface == surface)
            m_located = cover.screen->geometry().topLeft() + local.toPoint();
}
