/*
 * Picks the Qt platform the process runs on and the kind of window the notch gets, from
 * environment variables and one question to the compositor. chooseAtStart gathers facts(), hands
 * them to choose(), writes the answer to QT_QPA_PLATFORM and keeps the notch kind in g_current,
 * which current() and isWaylandSession() read afterwards. Qt reads that variable while the
 * application object is being built, so a later call would no longer move the app to another
 * platform.
 */
#include "Platform/Wayland/WaylandSession.h"

#include <wayland-client.h>

#include <cstring>

namespace WaylandSession {

namespace {

Notch g_current = Notch::X11;

struct Search {
    const char* name;
    bool found = false;
};

void sessionGlobal(void* data, wl_registry*, uint32_t, const char* interface, uint32_t)
{
    auto* search = static_cast<Search*>(data);
    if (std::strcmp(interface, search->name) == 0)
        search->found = true;
}

// Does nothing, but the entry has to be there: libwayland calls listeners through these pointers
// and aborts on a null one.
void sessionGlobalRemove(void*, wl_registry*, uint32_t) { }

const wl_registry_listener kListener{sessionGlobal, sessionGlobalRemove};

} // namespace

bool offers(const char* interfaceName)
{
    // With the variable unset, libwayland would try its default socket name, so a compositor the
    // environment doesn't name could answer.
    if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return false;
    wl_display* display = wl_display_connect(nullptr);
    if (!display)
        return false;
    Search search{interfaceName};
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kListener, &search);
    // Globals arrive as events. The roundtrip blocks until the compositor has answered and runs
    // sessionGlobal for each one announced, so found is final afterwards; if the connection breaks
    // it just stays false.
    wl_display_roundtrip(display);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return search.found;
}

Facts facts()
{
    Facts f;
    f.forced = qgetenv("HALVANE_PLATFORM").trimmed().toLower();
    f.display = !qEnvironmentVariableIsEmpty("DISPLAY");
    f.wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    f.layerShell = f.wayland && offers("zwlr_layer_shell_v1");
    return f;
}

Choice choose(const Facts& f)
{
    const auto x11 = [&f] {
        if (!f.display)
            return Choice{Notch::None, "offscreen",
                          QStringLiteral("no X11 display: the notch isn't available on this session")};
        if (f.wayland)
            return Choice{Notch::XWayland, "xcb",
                          QStringLiteral("Wayland session: the notch runs through XWayland, placed at the top "
                                         "centre by the app")};
        return Choice{Notch::X11, "xcb", QString()};
    };
    const auto wayland = [&f] {
        if (f.layerShell)
            return Choice{Notch::LayerShell, "wayland",
                          QStringLiteral("Wayland session with a layer shell: the notch is a layer surface at "
                                         "the top of the screen")};
        // Qt tries the names in this list in order, so offscreen is the fallback when the wayland
        // plugin can't start.
        return Choice{Notch::None, "wayland;offscreen",
                      QStringLiteral("Wayland session without a layer shell or XWayland: the notch isn't "
                                     "available; agents, hooks and the tray still run")};
    };
    if (f.forced == "x11")
        return x11();
    // Forcing wayland without WAYLAND_DISPLAY has no effect: the rules below decide, and with
    // DISPLAY set the result is plain X11.
    if (f.forced == "wayland" && f.wayland)
        return wayland();
    // With both displays set and no layer shell this is skipped, and x11() below gives XWayland.
    if (f.wayland && (f.layerShell || !f.display))
        return wayland();
    if (f.display)
        return x11();
    return Choice{Notch::None, "offscreen",
                  QStringLiteral("no display: the notch isn't available; agents, hooks and the tray still run")};
}

Notch current() { return g_current; }

void setCurrent(Notch notch) { g_current = notch; }

bool chooseAtStart(QString* line)
{
    const QByteArray given = qgetenv("QT_QPA_PLATFORM");
    Choice choice;
    if (given.isEmpty()) {
        choice = choose(facts());
        *line = choice.line;
        qputenv("QT_QPA_PLATFORM", choice.qpa);
    } else if (given.startsWith("wayland")) {
        choice.notch = Notch::LayerShell;
    } else {
        choice.notch = qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ? Notch::X11 : Notch::XWayland;
    }
    setCurrent(choice.notch);
    // Qt then gives a window with the bypass hint no shell role: the notch takes the layer role.
    if (choice.notch == Notch::LayerShell)
        qputenv("QT_WAYLAND_USE_BYPASSWINDOWMANAGERHINT", "1");
    return given.isEmpty();
}

bool isWaylandSession()
{
    return g_current == Notch::XWayland || g_current == Notch::LayerShell
        || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

} // namespace WaylandSession
