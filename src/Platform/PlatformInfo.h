#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Capability queries of the platform layer: callers ask before they offer a feature, so a
// view degrades instead of failing.
namespace PlatformInfo {

// True when an X11 (or XWayland) display is reachable.
bool hasX11Display();

// The app's windows are the Wayland compositor's to size (Qt runs on Wayland): Qt there clamps
// the size the compositor configures to a window's minimum. X11 window managers read the minimum
// as a hint instead, and Qt follows the size they give.
bool compositorSizesWindows();

// The sentence shown where a feature has no counterpart on this system.
QString notAvailable(const QString& what);

// The OpenGL renderer of the X display as its GLX driver names it ("llvmpipe (LLVM 15.0.6,
// 256 bits)", "AMD Radeon RX 6600 (navi23, …)"); for a driver that can't name its device, the
// GLX vendor ("NVIDIA Corporation"). Nullopt where no GLX answers. The driver is loaded in a
// short-lived child process, so this process never maps the GL stack; call it before the
// application object exists, while this process has a single thread.
std::optional<QByteArray> glRenderer(int timeoutMs = 3000);

} // namespace PlatformInfo
