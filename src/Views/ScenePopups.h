#pragma once

class QQuickWindow;

// The menus and popups a window's scene shows, as the window controller asks after them.
namespace ScenePopups {

// Whether a menu or another popup shows in the window; a tool tip doesn't count, as it goes
// with the pointer that leaves.
bool anyOpen(const QQuickWindow* window);

} // namespace ScenePopups
