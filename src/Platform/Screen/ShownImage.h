#pragma once

#include <QImage>

// Pictures from outside (a file, a player's artwork, an application's icon) in the form every
// view draws.
namespace ShownImage {

// Eight bits a channel: a decoder's own form (a 1-bit palette, 16-bit grey or colour) doesn't
// reach a texture whole, and scaling or drawing in it is slow or loses the palette. A null
// image stays null.
QImage eightBit(const QImage& image);

} // namespace ShownImage
