#pragma once

#include <QImage>

// The two filters behind blur and pixelate marks. Both return a copy of the same pixel size,
// or a null image when the input is null.
namespace ImageFilters {

// Gaussian blur of sigma max(0.012 × width, 6), over an edge-clamped copy so the result stays
// opaque up to its edges; three box passes per axis, so the cost doesn't grow with sigma, on a
// reduced copy when sigma is wide.
QImage blurred(const QImage& image);
// Any sigma (in pixels); what `blurred` and the canvas' soft shadows use.
QImage gaussian(const QImage& image, double sigma);

// Cells of max(0.016 × width, 8) pixels from the origin, each the colour of its centre pixel.
QImage pixelated(const QImage& image);

double blurSigma(int width);
double pixelCell(int width);

} // namespace ImageFilters
