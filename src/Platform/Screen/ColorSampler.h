#pragma once

#include "Platform/Screen/RegionCapture.h"

#include <QColor>
#include <QObject>

#include <functional>
#include <optional>

// The colour the user picks anywhere on screen: the desktop portal's PickColor, else on a Wayland
// compositor the point chosen in slurp, read from grim's copy of the screen as it was when the pick
// began, else, on X11, a full-screen overlay over a grab of the screen with a magnifier at the
// pointer (a click picks, Escape or a right click cancels). `done` runs once on the context's
// thread: with the colour, with nothing when the user cancelled, or with why nothing can pick on a
// Wayland session without the portal's picker, grim and slurp.
namespace ColorSampler {

using Done = std::function<void(std::optional<QColor> color, std::optional<RegionCapture::Unavailable> unavailable)>;

void pick(QObject* context, Done done);

// The pixel of `grab` (grim's copy of every output: the layout's bounding box `layout`, in logical
// pixels, drawn at the largest output scale) at the point slurp answered ("x,y 1x1"); none for an
// answer that isn't a point or a point outside the grab.
std::optional<QColor> grabbedPixel(const QImage& grab, const QRect& layout, const QString& slurpAnswer);

// The overlay alone, for the X11 session and its tests.
void pickWithOverlay(QObject* context, std::function<void(std::optional<QColor>)> done);

} // namespace ColorSampler
