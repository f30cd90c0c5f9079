#pragma once

#include <QImage>

// The two filters behind blur and pixelate marks. Both return a copy of the same pixel size,
// or a null image when the input is null.
namespace ImageFilters {

// Gaussian blur of sigma max(0.012 × width, 6), over an edge-clamped copy so the result stays
// opaque up to its edges; three box passes per axis, so the cost doesn't grow with sigma, on a
// reduced copy when sigma is wide.
QImage blurred(const QImage& image);
// The same blur before it is brought back to full size: a copy reduced by a whole factor when
// sigma is wide, else the full-size result. Scaled to any size smaller than the picture, it
// stands for `blurred` scaled there, without the full-size detour.
QImage blurredReduced(const QImage& image);
// Any sigma (in pixels); what `blurred` and the canvas' soft shadows use.
QImage gaussian(const QImage& image, double sigma);

// Cells of max(0.016 × width, 8) pixels from the origin, each the colour of its centre pixel.
QImage pixelated(const QImage& image);
// `pixelated(image)` as seen at `size`: each pixel of the result takes the cell under its centre,
// so a smaller copy needs no full-size pixelation first.
QImage pixelated(const QImage& image, QSize size);

double blurSigma(int width);
double pixelCell(int width);

} // namespace ImageFilters
