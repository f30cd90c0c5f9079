#include "Platform/Panel/NotchSurface.h"

#include "Platform/Panel/LayerShellPanel.h"
#include "Platform/Wayland/WaylandSession.h"
#include "Platform/X11/X11.h"
#include "Platform/X11/X11Ewmh.h"
#include "Platform/X11/X11PointerMonitor.h"
#include "Support/Log.h"

namespace NotchSurface {

bool available()
{
    if (X11::available() || LayerShellPanel::available())
        return true;
    // The platform's choice at start has said so already where it found neither.
    if (WaylandSession::current() != WaylandSession::Notch::None)
        Log::line(QStringLiteral("no X11 display and no layer shell: the notch and pointer tracking aren't "
                                 "available on this session; agents, hooks and the tray still run"));
    return false;
}

Parts make(QWindow* window)
{
    Parts parts;
    const bool layerShell = LayerShellPanel::available();
    if (layerShell) {
        // On Wayland the compositor places the layer surface.
        parts.panel = std::make_unique<LayerShellPanel>(window);
        parts.desktop = std::make_unique<NoDesktopWindows>();
    } else {
        parts.desktop = std::make_unique<X11DesktopWindows>();
        parts.panel = std::make_unique<NotchWindowLayer>(window);
    }
    // A Wayland client knows the pointer only while it is over its own surface; through XWayland
    // the X server's pointer stops where it left the X windows.
    if (layerShell || WaylandSession::current() == WaylandSession::Notch::XWayland) {
        auto pointer = std::make_unique<SurfacePointerMonitor>(window, [p = parts.panel.get()] { return p->frame().topLeft(); });
        if (layerShell) {
            auto* panel = static_cast<LayerShellPanel*>(parts.panel.get());
            panel->setOutsideClick([p = pointer.get()] { p->pressedElsewhere(); });
            pointer->setLocate([panel] { return panel->locatePointer(); });
        } else
            static_cast<NotchWindowLayer*>(parts.panel.get())->setFocusLost([p = pointer.get()] { p->pressedElsewhere(); });
        parts.pointer = std::move(pointer);
    } else
        parts.pointer = std::make_unique<X11PointerMonitor>();
    return parts;
}

} // namespace NotchSurface
