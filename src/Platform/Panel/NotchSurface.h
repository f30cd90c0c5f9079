#pragma once

#include "Platform/DesktopWindows.h"
#include "Platform/Panel/NotchWindowLayer.h"
#include "Platform/PointerMonitor.h"

#include <memory>

class QWindow;

// The notch's window as this session holds it, chosen once at the launch from the platform chosen
// at start: on an X11 desktop an X window the app places and stacks, with the X server's pointer
// and its list of windows; through XWayland the same window, but the pointer only as its own
// surface sees it; on a Wayland compositor with a layer shell a layer surface the compositor
// places, which can't read other applications' windows.
namespace NotchSurface {

struct Parts {
    std::unique_ptr<NotchPanel> panel;
    std::unique_ptr<DesktopWindows> desktop;
    std::unique_ptr<PointerMonitor> pointer;
};

// Whether the session can show the notch at all (an X11 display, or a layer shell). Where it
// can't, the log says so, unless the start's choice of platform has said so already.
bool available();

// The panel, the other windows and the pointer of the notch's `window`; only where available().
Parts make(QWindow* window);

} // namespace NotchSurface
