/*
 * Binds the Wayland globals for the notch's surfaces on the connection Qt already holds, and runs
 * their events through a separate queue. bind must come first: it fills the pointers through the
 * registry listener, and the other methods do nothing while display is null. The destructor frees
 * what was bound, but leaves the display to Qt.
 */
#include "Platform/Panel/LayerShellConnection.h"

#include "Support/Log.h"

// The protocol names an argument "namespace", a keyword of C++.
#define namespace layer_namespace
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#undef namespace
#include "xdg-shell-client-protocol.h"

#include <QGuiApplication>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include <wayland-client.h>

#include <algorithm>
#include <cstring>

namespace {

// Runs once per global announced, during the roundtrip in bind. The null checks keep the first of
// a kind, so with two seats the second is ignored.
void boundGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version)
{
    auto* globals = static_cast<LayerShellConnection*>(data);
    if (std::strcmp(interface, wl_compositor_interface.name) == 0 && !globals->compositor) {
        globals->compositor
            = static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 1));
    } else if (std::strcmp(interface, zwlr_layer_shell_v1_interface.name) == 0 && !globals->shell) {
        // The generated interface stops at the second version; the fourth only adds a keyboard
        // value, which is sent as a plain number.
        globals->shellVersion = std::min<uint32_t>(version, LayerShellKeyboard::kOnDemandSince);
        // A compositor offering version 5 is bound at 4, one offering 3 at 3; LayerShellPanel
        // reads shellVersion before it sends set_layer.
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

void removedGlobal(void*, wl_registry*, uint32_t) { }

const wl_registry_listener kRegistryListener{boundGlobal, removedGlobal};

// The ping arrives on the notch's own queue, so it is answered only when that queue is dispatched.
void answerPing(void*, xdg_wm_base* base, uint32_t serial) { xdg_wm_base_pong(base, serial); }

const xdg_wm_base_listener kWmBaseListener{answerPing};

} // namespace

void* qtWaylandResource(const char* resource, QWindow* window)
{
    QPlatformNativeInterface* interface = QGuiApplication::platformNativeInterface();
    if (!interface)
        return nullptr;
    return window ? interface->nativeResourceForWindow(resource, window)
                  : interface->nativeResourceForIntegration(resource);
}

bool LayerShellConnection::bind()
{
    display = static_cast<wl_display*>(qtWaylandResource("wl_display"));
    if (!display)
        return false;
    queue = wl_display_create_queue(display);
    // A new proxy inherits its parent's queue. Setting the queue on a wrapper leaves Qt's display
    // proxy as it is, and the registry and all that is bound from it start out on ours, so no
    // event can slip into Qt's queue.
    auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), queue);
    wl_registry* registry = wl_display_get_registry(wrapper);
    wl_proxy_wrapper_destroy(wrapper);
    wl_registry_add_listener(registry, &kRegistryListener, this);
    // Blocks until the compositor has announced its globals, so the pointers can be tested below.
    wl_display_roundtrip_queue(display, queue);
    wl_registry_destroy(registry);
    if (wmBase)
        xdg_wm_base_add_listener(wmBase, &kWmBaseListener, this);
    if (!shell)
        Log::line(QStringLiteral("the compositor offers no layer shell: the notch can't be placed"));
    // The window manager base, seat and shared memory may stay null without failing bind, so their
    // users have to check them.
    return shell && compositor;
}

LayerShellConnection::~LayerShellConnection()
{
    if (shm)
        wl_shm_destroy(shm);
    if (seat)
        wl_seat_destroy(seat);
    if (wmBase)
        xdg_wm_base_destroy(wmBase);
    if (shell)
        zwlr_layer_shell_v1_destroy(shell);
    if (compositor)
        wl_compositor_destroy(compositor);
    // The queue goes last, since the proxies above are attached to it.
    if (queue)
        wl_event_queue_destroy(queue);
}

void LayerShellConnection::roundtrip() const
{
    if (display && queue)
        wl_display_roundtrip_queue(display, queue);
}

void LayerShellConnection::dispatchPending() const
{
    // Runs only the handlers of events already read into the queue; unlike roundtrip, it neither
    // reads the socket nor waits.
    if (display && queue)
        wl_display_dispatch_queue_pending(display, queue);
}

void LayerShellConnection::flush() const
{
    if (display)
        wl_display_flush(display);
}
