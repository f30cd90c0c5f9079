#include "Platform/LayerShellPanel.h"

#include "Platform/CompositorFocus.h"
#include "Platform/WaylandSession.h"
#include "Support/Log.h"

// The protocol names an argument "namespace", a keyword of C++.
#define namespace layer_namespace
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#undef namespace
#include "xdg-shell-client-protocol.h"

#include <QAbstractEventDispatcher>
#include <QDragMoveEvent>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include <wayland-client.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kKeyboardNone = 0;
constexpr uint32_t kKeyboardExclusive = 1;
// Keyboard focus as the user gives it (a click), from the protocol's fourth version on.
constexpr uint32_t kKeyboardOnDemand = 2;
constexpr uint32_t kOnDemandSince = 4;

void* native(const char* resource, QWindow* window = nullptr)
{
    QPlatformNativeInterface* interface = QGuiApplication::platformNativeInterface();
    if (!interface)
        return nullptr;
    return window ? interface->nativeResourceForWindow(resource, window)
                  : interface->nativeResourceForIntegration(resource);
}

struct Globals {
    wl_compositor* compositor = nullptr;
    zwlr_layer_shell_v1* shell = nullptr;
    uint32_t shellVersion = 0;
    xdg_wm_base* wmBase = nullptr;
    wl_seat* seat = nullptr;
    wl_shm* shm = nullptr;
};

void global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version)
{
    auto* globals = static_cast<Globals*>(data);
    if (std::strcmp(interface, wl_compositor_interface.name) == 0 && !globals->compositor) {
        globals->compositor
            = static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 1));
    } else if (std::strcmp(interface, zwlr_layer_shell_v1_interface.name) == 0 && !globals->shell) {
        // The generated interface stops at the second version; the fourth only adds a keyboard
        // value, which is sent as a plain number.
        globals->shellVersion = std::min<uint32_t>(version, kOnDemandSince);
        globals->shell = static_cast<zwlr_layer_shell_v1*>(
            wl_registry_bind(registry, name, &zwlr_layer_shell_v1_interface, globals->shellVersion));
    } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0 && !globals->wmBase) {
        globals->wmBase = static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
    } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && !globals->seat) {
        globals->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    } else if (std::strcmp(interface, wl_shm_interface.name) == 0 && !globals->shm) {
        globals->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    }
}

void globalRemove(void*, wl_registry*, uint32_t) { }

const wl_registry_listener kRegistryListener{global, globalRemove};

void configure(void* data, zwlr_layer_surface_v1*, uint32_t serial, uint32_t width, uint32_t height)
{
    static_cast<LayerShellPanel*>(data)->configured(serial, width, height);
}

void closedByCompositor(void* data, zwlr_layer_surface_v1*) { static_cast<LayerShellPanel*>(data)->closed(); }

const zwlr_layer_surface_v1_listener kLayerListener{configure, closedByCompositor};

void ping(void*, xdg_wm_base* base, uint32_t serial) { xdg_wm_base_pong(base, serial); }

const xdg_wm_base_listener kWmBaseListener{ping};

void grabSurfaceConfigure(void*, xdg_surface* surface, uint32_t serial) { xdg_surface_ack_configure(surface, serial); }

const xdg_surface_listener kGrabSurfaceListener{grabSurfaceConfigure};

void grabConfigure(void*, xdg_popup*, int32_t, int32_t, int32_t, int32_t) { }
void grabDone(void* data, xdg_popup*) { static_cast<LayerShellPanel*>(data)->grabEnded(); }
void grabRepositioned(void*, xdg_popup*, uint32_t) { }

const xdg_popup_listener kGrabListener{grabConfigure, grabDone, grabRepositioned};

void probeConfigure(void* data, zwlr_layer_surface_v1* probe, uint32_t serial, uint32_t width, uint32_t height)
{
    static_cast<LayerShellPanel*>(data)->probeConfigured(probe, serial, width, height);
}

void probeClosed(void*, zwlr_layer_surface_v1*) { }

const zwlr_layer_surface_v1_listener kProbeListener{probeConfigure, probeClosed};

// The panel's own pointer tells only where the pointer enters a probe; Qt follows its window
// through a pointer of its own.
void pointerEnter(void* data, wl_pointer*, uint32_t, wl_surface* surface, wl_fixed_t x, wl_fixed_t y)
{
    static_cast<LayerShellPanel*>(data)->pointerEntered(surface, QPointF(wl_fixed_to_double(x), wl_fixed_to_double(y)));
}
void pointerLeave(void*, wl_pointer*, uint32_t, wl_surface*) { }
void pointerMotion(void*, wl_pointer*, uint32_t, wl_fixed_t, wl_fixed_t) { }
void pointerButton(void*, wl_pointer*, uint32_t, uint32_t, uint32_t, uint32_t) { }
void pointerAxis(void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) { }
void pointerFrame(void*, wl_pointer*) { }
void pointerAxisSource(void*, wl_pointer*, uint32_t) { }
void pointerAxisStop(void*, wl_pointer*, uint32_t, uint32_t) { }
void pointerAxisDiscrete(void*, wl_pointer*, uint32_t, int32_t) { }
void pointerAxisValue120(void*, wl_pointer*, uint32_t, int32_t) { }

void seatCapabilities(void* data, wl_seat*, uint32_t capabilities)
{
    static_cast<LayerShellPanel*>(data)->seatCapabilities(capabilities);
}
void seatName(void*, wl_seat*, const char*) { }

const wl_seat_listener kSeatListener{seatCapabilities, seatName};

const wl_pointer_listener kPointerListener{pointerEnter, pointerLeave, pointerMotion, pointerButton,
                                           pointerAxis, pointerFrame, pointerAxisSource, pointerAxisStop,
                                           pointerAxisDiscrete, pointerAxisValue120};

// A clear picture of `size`: a new file's zeros are transparent black.
wl_buffer* clearBuffer(wl_shm* shm, QSize size)
{
    const int stride = size.width() * 4;
    const int bytes = stride * size.height();
    const int fd = memfd_create("halvane-probe", MFD_CLOEXEC);
    if (fd < 0)
        return nullptr;
    wl_buffer* buffer = nullptr;
    if (ftruncate(fd, bytes) == 0) {
        wl_shm_pool* pool = wl_shm_create_pool(shm, fd, bytes);
        buffer = wl_shm_pool_create_buffer(pool, 0, size.width(), size.height(), stride, WL_SHM_FORMAT_ARGB8888);
        wl_shm_pool_destroy(pool);
    }
    close(fd);
    return buffer;
}

// A press in the panel's window, and the turn of our queue: Qt's thread reads the connection for
// every queue, but dispatches only its own, so ours is dispatched whenever the loop falls idle.
class PanelWatcher final : public QObject {
public:
    PanelWatcher(QWindow* window, std::function<void()> pressed, std::function<void()> idle)
        : QObject(window)
        , m_pressed(std::move(pressed))
    {
        window->installEventFilter(this);
        if (auto* dispatcher = QAbstractEventDispatcher::instance())
            connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, std::move(idle));
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress)
            m_pressed();
        return false;
    }

private:
    std::function<void()> m_pressed;
};

} // namespace

LayerShellPanel::LayerShellPanel(QWindow* window)
    : m_window(window)
{
    // No shell role from Qt: the surface takes the layer role below instead.
    window->setFlags(Qt::FramelessWindowHint | Qt::BypassWindowManagerHint | Qt::WindowStaysOnTopHint);
    window->setProperty("_q_showWithoutActivating", true);
    bind();
    m_watcher = new PanelWatcher(
        window, [this] { clickedInside(); },
        [this] {
            if (m_display && m_queue)
                wl_display_dispatch_queue_pending(m_display, m_queue);
        });
}

LayerShellPanel::~LayerShellPanel()
{
    delete m_watcher;
    detach();
    if (m_pointer)
        wl_pointer_destroy(m_pointer);
    if (m_shm)
        wl_shm_destroy(m_shm);
    if (m_seat)
        wl_seat_destroy(m_seat);
    if (m_wmBase)
        xdg_wm_base_destroy(m_wmBase);
    if (m_shell)
        zwlr_layer_shell_v1_destroy(m_shell);
    if (m_compositor)
        wl_compositor_destroy(m_compositor);
    if (m_queue)
        wl_event_queue_destroy(m_queue);
}

bool LayerShellPanel::available()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"))
        && WaylandSession::offers("zwlr_layer_shell_v1");
}

// The globals are bound on Qt's own connection (a surface belongs to one connection), through a
// queue of this panel's, so Qt never dispatches their events and this panel never dispatches Qt's.
bool LayerShellPanel::bind()
{
    m_display = static_cast<wl_display*>(native("wl_display"));
    if (!m_display)
        return false;
    m_queue = wl_display_create_queue(m_display);
    auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(m_display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), m_queue);
    wl_registry* registry = wl_display_get_registry(wrapper);
    wl_proxy_wrapper_destroy(wrapper);
    Globals globals;
    wl_registry_add_listener(registry, &kRegistryListener, &globals);
    wl_display_roundtrip_queue(m_display, m_queue);
    wl_registry_destroy(registry);
    m_compositor = globals.compositor;
    m_shell = globals.shell;
    m_shellVersion = globals.shellVersion;
    m_wmBase = globals.wmBase;
    m_seat = globals.seat;
    m_shm = globals.shm;
    if (m_wmBase)
        xdg_wm_base_add_listener(m_wmBase, &kWmBaseListener, this);
    // The seat tells what devices it has once bound: a pointer may be asked of it only while it
    // has one.
    if (m_seat) {
        wl_seat_add_listener(m_seat, &kSeatListener, this);
        wl_display_roundtrip_queue(m_display, m_queue);
    }
    if (!m_shell)
        Log::line(QStringLiteral("the compositor offers no layer shell: the notch can't be placed"));
    return m_shell && m_compositor;
}

bool LayerShellPanel::attach()
{
    if (m_layer)
        return true;
    if (!m_window || !m_shell)
        return false;
    m_window->create();
    m_surface = static_cast<wl_surface*>(native("surface", m_window));
    if (!m_surface) {
        Log::line(QStringLiteral("the notch window has no Wayland surface"));
        return false;
    }
    m_screen = screenOfFrame();
    auto* output = m_screen ? static_cast<wl_output*>(QGuiApplication::platformNativeInterface()->nativeResourceForScreen(
                       "output", m_screen))
                            : nullptr;
    m_layer = zwlr_layer_shell_v1_get_layer_surface(m_shell, m_surface, output, layer(), "halvane-notch");
    zwlr_layer_surface_v1_add_listener(m_layer, &kLayerListener, this);
    // Anchored to the top edge alone: the compositor centres it on that edge.
    zwlr_layer_surface_v1_set_anchor(m_layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP);
    zwlr_layer_surface_v1_set_exclusive_zone(m_layer, 0);
    applyState();
    return true;
}

uint32_t LayerShellPanel::layer() const
{
    return m_above ? ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY : ZWLR_LAYER_SHELL_V1_LAYER_TOP;
}

QScreen* LayerShellPanel::screenOfFrame() const { return QGuiApplication::screenAt(m_frame.center()); }

void LayerShellPanel::detach()
{
    stopWatch();
    if (m_layer)
        zwlr_layer_surface_v1_destroy(m_layer);
    m_layer = nullptr;
    m_surface = nullptr;
    m_configured = {};
}

void LayerShellPanel::configured(uint32_t serial, uint32_t width, uint32_t height)
{
    if (!m_layer)
        return;
    zwlr_layer_surface_v1_ack_configure(m_layer, serial);
    m_configured = QSize(int(width), int(height));
}

void LayerShellPanel::closed()
{
    Log::line(QStringLiteral("the compositor closed the notch's layer surface"));
    detach();
}

// Until the compositor answers a commit with a configure, the surface may not show a picture.
void LayerShellPanel::roundtrip()
{
    if (m_display && m_queue)
        wl_display_roundtrip_queue(m_display, m_queue);
}

void LayerShellPanel::applyState()
{
    if (!m_layer)
        return;
    if (m_shellVersion >= ZWLR_LAYER_SURFACE_V1_SET_LAYER_SINCE_VERSION)
        zwlr_layer_surface_v1_set_layer(m_layer, layer());
    if (!m_frame.isEmpty())
        zwlr_layer_surface_v1_set_size(m_layer, uint32_t(m_frame.width()), uint32_t(m_frame.height()));
    // The watch goes before the keys are given back: while a popup holds the grab, the compositor
    // keeps the keys on it, and the window that had them before would never get them again; and
    // the focus the compositor gives back is no click of the user's.
    if (!watchWanted())
        stopWatch();
    // Only a panel that takes the keys asks for them: sway 1.7 gives the keys at once to a layer
    // surface that would take them on demand, and the pointer's opening must leave them where they
    // are. A click into the open panel takes them (clickedInside()).
    zwlr_layer_surface_v1_set_keyboard_interactivity(m_layer, m_focus ? kKeyboardExclusive : kKeyboardNone);
    applyInputRegion();
    wl_surface_commit(m_surface);
    roundtrip();
    updateWatch();
}

void LayerShellPanel::clickedInside()
{
    if (m_open && !m_focus)
        takeFocus();
}

bool LayerShellPanel::watchWanted() const { return m_layer && m_open && m_focus; }

void LayerShellPanel::updateWatch()
{
    if (!watchWanted())
        stopWatch();
    else if (!m_focusWatch && !m_grab)
        startWatch();
}

// sway tells of every window the user focuses, by a click on it, its title bar or its tab: the
// click goes on to that window, and the panel needs no grab. Other compositors tell nothing.
void LayerShellPanel::startWatch()
{
    if (CompositorFocus::socketPath()) {
        auto watch = std::make_unique<CompositorFocus::FocusWatch>();
        if (watch->watching()) {
            CompositorFocus::FocusWatch* current = watch.get();
            QObject::connect(
                current, &CompositorFocus::FocusWatch::windowFocused, m_watcher,
                [this, current] {
                    if (m_focusWatch.get() != current)
                        return;
                    m_focusWatch.reset();
                    if (m_outsideClick)
                        m_outsideClick();
                },
                Qt::QueuedConnection);
            m_focusWatch = std::move(watch);
            return;
        }
    }
    if (m_wmBase && m_seat && !m_grabRefused)
        startGrab();
}

void LayerShellPanel::stopWatch()
{
    m_focusWatch.reset();
    endGrab();
}

// The popup is never given a picture: it exists for its grab alone, which the compositor ends
// (popup_done) at a click on a surface of another client. A compositor that refuses the grab
// ends it at once.
void LayerShellPanel::startGrab()
{
    m_grabSurface = wl_compositor_create_surface(m_compositor);
    m_grabXdg = xdg_wm_base_get_xdg_surface(m_wmBase, m_grabSurface);
    xdg_surface_add_listener(m_grabXdg, &kGrabSurfaceListener, this);
    m_grabPlace = xdg_wm_base_create_positioner(m_wmBase);
    xdg_positioner_set_size(m_grabPlace, 1, 1);
    xdg_positioner_set_anchor_rect(m_grabPlace, 0, 0, 1, 1);
    m_grab = xdg_surface_get_popup(m_grabXdg, nullptr, m_grabPlace);
    xdg_popup_add_listener(m_grab, &kGrabListener, this);
    zwlr_layer_surface_v1_get_popup(m_layer, m_grab);
    const auto serial = uint32_t(quintptr(native("serial")));
    xdg_popup_grab(m_grab, m_seat, serial);
    m_grabEnded = false;
    wl_surface_commit(m_grabSurface);
    roundtrip();
    if (m_grabEnded) {
        m_grabRefused = true;
        endGrab();
        Log::line(QStringLiteral("the compositor refuses the notch a pointer grab: a click in another window "
                                 "doesn't close the open notch (the pointer leaving it, Escape and the toggle do)"));
    }
}

void LayerShellPanel::endGrab()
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

// Told while our queue is dispatched: the notch closes once that is done.
void LayerShellPanel::grabEnded()
{
    m_grabEnded = true;
    QMetaObject::invokeMethod(
        m_watcher,
        [this] {
            if (!m_grab || !m_grabEnded)
                return;
            endGrab();
            if (m_outsideClick)
                m_outsideClick();
        },
        Qt::QueuedConnection);
}

void LayerShellPanel::applyInputRegion()
{
    if (!m_surface || !m_compositor)
        return;
    wl_region* region = wl_compositor_create_region(m_compositor);
    for (const QRect& r : m_input.translated(-m_frame.topLeft()))
        wl_region_add(region, r.x(), r.y(), r.width(), r.height());
    wl_surface_set_input_region(m_surface, region);
    wl_region_destroy(region);
}

void LayerShellPanel::setFrame(const QRect& frame)
{
    if (frame == m_frame)
        return;
    const bool resized = frame.size() != m_frame.size();
    m_frame = frame;
    if (m_window)
        m_window->setGeometry(frame);
    // A layer surface stays on the output it was made for: on another screen it is made anew.
    if (m_layer && screenOfFrame() != m_screen) {
        moveToScreen();
        return;
    }
    if (resized)
        applyState();
}

// The window is made anew with a surface of its own: Qt draws its next picture only once the
// compositor is done with its last one, and a surface that lost its role before that (the notch
// closing as a key or a link opens it on the other screen) would never be told, so the window
// would draw nothing there again.
void LayerShellPanel::moveToScreen()
{
    const bool shown = m_window && m_window->isVisible();
    detach();
    if (m_window)
        m_window->destroy();
    if (attach() && shown)
        m_window->show();
}

QRect LayerShellPanel::frame() const { return m_frame; }

void LayerShellPanel::setInputRegion(const QRegion& global)
{
    if (global == m_input)
        return;
    m_input = global;
    if (m_layer) {
        applyInputRegion();
        wl_surface_commit(m_surface);
    }
}

void LayerShellPanel::setOpen(bool open)
{
    if (open == m_open)
        return;
    m_open = open;
    // A closed panel never keeps the keyboard, however it closed: an exclusive layer surface left
    // behind would hold every key, and the compositor gives focus back only once it is dropped.
    if (!open)
        m_focus = false;
    applyState();
}

bool LayerShellPanel::isVisible() const { return m_window && m_window->isVisible() && m_layer; }

void LayerShellPanel::showWithoutFocus()
{
    if (!m_window)
        return;
    if (!attach())
        return;
    if (m_focus) {
        m_focus = false;
        applyState();
    }
    m_window->show();
}

void LayerShellPanel::hide()
{
    detach();
    if (m_window)
        m_window->hide();
}

void LayerShellPanel::takeFocus()
{
    if (m_focus)
        return;
    m_focus = true;
    applyState();
    if (m_window)
        m_window->requestActivate();
}

void LayerShellPanel::setAboveFullScreen(bool above)
{
    if (above == m_above)
        return;
    m_above = above;
    if (!m_layer)
        return;
    // The layer changes with the surface's next commit; a layer shell of the first version sets
    // it only as the surface is made.
    if (m_shellVersion >= ZWLR_LAYER_SURFACE_V1_SET_LAYER_SINCE_VERSION)
        applyState();
    else
        moveToScreen();
}

bool LayerShellPanel::hasFocus() const { return m_window && m_window->isActive(); }

void LayerShellPanel::giveBackFocus()
{
    if (!m_focus)
        return;
    m_focus = false;
    applyState();
}

std::optional<QPoint> LayerShellPanel::locatePointer()
{
    // With one screen the pointer can only be on it: nothing is covered to find out. A seat that
    // has no pointer is never asked for one (a protocol error that ends the connection): the
    // notch stays where it is.
    if (!m_shell || !m_compositor || !m_shm || !m_seat || QGuiApplication::screens().size() < 2)
        return std::nullopt;
    if (!m_pointer && !m_seatHasPointer) {
        if (!m_toldNoPointer)
            Log::line(QStringLiteral("the seat has no pointer: the notch stays on the screen it is on"));
        m_toldNoPointer = true;
        return std::nullopt;
    }
    if (!m_pointer) {
        m_pointer = wl_seat_get_pointer(m_seat);
        wl_pointer_add_listener(m_pointer, &kPointerListener, this);
    }
    for (QScreen* screen : QGuiApplication::screens()) {
        auto* output = static_cast<wl_output*>(
            QGuiApplication::platformNativeInterface()->nativeResourceForScreen("output", screen));
        if (!output)
            continue;
        Probe probe;
        probe.screen = screen;
        probe.surface = wl_compositor_create_surface(m_compositor);
        probe.layer = zwlr_layer_shell_v1_get_layer_surface(m_shell, probe.surface, output,
                                                            ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "halvane-pointer");
        zwlr_layer_surface_v1_add_listener(probe.layer, &kProbeListener, this);
        zwlr_layer_surface_v1_set_anchor(probe.layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM | ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
        zwlr_layer_surface_v1_set_exclusive_zone(probe.layer, -1);
        wl_surface_commit(probe.surface);
        m_probes.push_back(probe);
    }
    m_located.reset();
    // The configure, the picture that maps each probe, and the compositor's word of the pointer.
    for (int turn = 0; turn < 4 && !m_located; ++turn)
        roundtrip();
    for (const Probe& probe : m_probes) {
        zwlr_layer_surface_v1_destroy(probe.layer);
        wl_surface_destroy(probe.surface);
        if (probe.buffer)
            wl_buffer_destroy(probe.buffer);
    }
    m_probes.clear();
    wl_display_flush(m_display);
    return m_located;
}

void LayerShellPanel::probeConfigured(zwlr_layer_surface_v1* layer, uint32_t serial, uint32_t width, uint32_t height)
{
    for (Probe& probe : m_probes) {
        if (probe.layer != layer)
            continue;
        zwlr_layer_surface_v1_ack_configure(layer, serial);
        if (!probe.buffer && width && height)
            probe.buffer = clearBuffer(m_shm, QSize(int(width), int(height)));
        if (probe.buffer)
            wl_surface_attach(probe.surface, probe.buffer, 0, 0);
        wl_surface_commit(probe.surface);
    }
}

void LayerShellPanel::seatCapabilities(uint32_t capabilities)
{
    m_seatHasPointer = capabilities & WL_SEAT_CAPABILITY_POINTER;
    if (m_seatHasPointer)
        m_toldNoPointer = false;
}

void LayerShellPanel::pointerEntered(wl_surface* surface, QPointF local)
{
    for (const Probe& probe : m_probes)
        if (probe.surface == surface)
            m_located = probe.screen->geometry().topLeft() + local.toPoint();
}

SurfacePointerMonitor::SurfacePointerMonitor(QWindow* window, std::function<QPoint()> origin)
    : m_window(window)
    , m_origin(std::move(origin))
{
    window->installEventFilter(this);
}

void SurfacePointerMonitor::moveTo(std::optional<QPointF> local)
{
    m_inside = local.has_value();
    m_position = local ? m_origin() + local->toPoint() : kAway;
    emit moved(m_position, m_dragging);
}

void SurfacePointerMonitor::locate()
{
    if (m_inside || !m_locate)
        return;
    m_position = m_locate().value_or(kAway);
}

bool SurfacePointerMonitor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_window)
        return false;
    switch (event->type()) {
    case QEvent::Enter:
        moveTo(static_cast<QEnterEvent*>(event)->position());
        break;
    case QEvent::MouseMove:
        moveTo(static_cast<QMouseEvent*>(event)->position());
        break;
    case QEvent::Leave:
        moveTo(std::nullopt);
        break;
    case QEvent::MouseButtonPress:
        emit pressed(m_origin() + static_cast<QMouseEvent*>(event)->position().toPoint());
        break;
    case QEvent::DragEnter:
    case QEvent::DragMove:
        m_dragging = true;
        moveTo(static_cast<QDragMoveEvent*>(event)->position());
        break;
    case QEvent::DragLeave:
    case QEvent::Drop:
        m_dragging = false;
        if (event->type() == QEvent::DragLeave)
            moveTo(std::nullopt);
        break;
    default:
        break;
    }
    return false;
}
