#pragma once

#include <QString>

// Capability queries of the platform layer: callers ask before they offer a feature, so a
// view degrades instead of failing.
namespace PlatformInfo {

// True when an X11 (or XWayland) display is reachable.
bool hasX11Display();

// The sentence shown where a feature has no counterpart on this system.
QString notAvailable(const QString& what);

} // namespace PlatformInfo
