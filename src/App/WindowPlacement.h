#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

class QWindow;

// Where the application's windows open: inside the screen's available area (the screen less the
// desktop's panels), frame included, so no part of a window starts off the screen.
namespace WindowPlacement {

// The client area, in screen coordinates, of a window that asks for `size` and can't be smaller
// than `minimum`, framed by `frame`: centred in `available` with its frame, shrunk to fit it but
// not below the minimum. A window that can't fit even then keeps its frame's top left corner
// inside the area, where the title bar stays in reach.
QRect fit(QSize size, QSize minimum, QMargins frame, QRect available);

// Sizes and places `window`, not yet shown, inside its screen's available area, allowing for the
// frame the window manager gave the last window; once shown, it is placed again if the frame it
// got doesn't fit.
void placeInside(QWindow* window);

// On Wayland, drops the minimum size of a resizable `window`, not yet shown: Qt there clamps the
// size the compositor configures to the window's minimum, so in a tile narrower than that the
// window draws past its tile, which the compositor crops or centres. The window's content keeps
// its own minimum and scrolls in such a tile. Elsewhere the minimum stays: X11 window managers
// read it as a hint, which tiling ones overrule, and Qt follows the size they give.
void followCompositorSize(QWindow* window);

} // namespace WindowPlacement
