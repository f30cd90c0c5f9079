#include "Editor/ImageFilters.h"

#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numeric>
#include <vector>

namespace ImageFilters {

namespace {

// Box widths whose three successive passes approximate a Gaussian of `sigma` (the usual
// choice of two box sizes around the ideal one).
std::array<int, 3> boxRadii(double sigma)
{
    const int n = 3;
    const double ideal = std::sqrt(12 * sigma * sigma / n + 1);
    int wl = int(std::floor(ideal));
    if (wl % 2 == 0)
        --wl;
    const int wu = wl + 2;
    const double mIdeal = (12 * sigma * sigma - n * wl * wl - 4 * n * wl - 3 * n) / (-4.0 * wl - 4);
    const int m = int(std::lround(mIdeal));
    std::array<int, 3> radii{};
    for (int i = 0; i < n; ++i)
        radii[size_t(i)] = ((i < m ? wl : wu) - 1) / 2;
    return radii;
}

// One box pass along a line of `count` pixels (4 bytes each, `stride` pixels apart), edges
// clamped. A running sum makes each pixel cost the same whatever the radius.
void boxLine(const quint32* in, quint32* out, int count, int stride, int radius)
{
    if (radius <= 0) {
        for (int i = 0; i < count; ++i)
            out[i * stride] = in[i * stride];
        return;
    }
    const int window = 2 * radius + 1;
    const auto channel = [](quint32 px, int c) { return int((px >> (8 * c)) & 0xff); };
    int sum[4] = {0, 0, 0, 0};
    const auto at = [&](int i) { return in[std::clamp(i, 0, count - 1) * stride]; };
    for (int i = -radius; i <= radius; ++i)
        for (int c = 0; c < 4; ++c)
            sum[c] += channel(at(i), c);
    const int half = window / 2;
    for (int i = 0; i < count; ++i) {
        quint32 px = 0;
        for (int c = 0; c < 4; ++c)
            px |= quint32((sum[c] + half) / window) << (8 * c);
        out[i * stride] = px;
        const quint32 add = at(i + radius + 1);
        const quint32 sub = at(i - radius);
        for (int c = 0; c < 4; ++c)
            sum[c] += channel(add, c) - channel(sub, c);
    }
}

// Runs `work(first, last)` over [0, count) in a few chunks on the global thread pool; a small
// job runs here, where handing it out would cost more than it saves.
template <typename Work>
void inChunks(int count, qsizetype pixels, Work work)
{
    const int chunks = pixels < 256 * 1024 ? 1 : std::clamp(QThread::idealThreadCount(), 1, 8);
    if (chunks == 1) {
        work(0, count);
        return;
    }
    std::vector<std::pair<int, int>> ranges;
    const int step = (count + chunks - 1) / chunks;
    for (int first = 0; first < count; first += step)
        ranges.emplace_back(first, std::min(count, first + step));
    QtConcurrent::blockingMap(ranges, [&](const std::pair<int, int>& r) { work(r.first, r.second); });
}

// One box pass down the columns [x0, x1), row by row with a running sum per column, so memory
// is read in order.
void boxColumns(const quint32* src, quint32* dst, int stride, int height, int x0, int x1, int radius)
{
    const int n = x1 - x0;
    if (radius <= 0) {
        for (int y = 0; y < height; ++y)
            std::copy(src + y * stride + x0, src + y * stride + x1, dst + y * stride + x0);
        return;
    }
    const int window = 2 * radius + 1;
    const int half = window / 2;
    std::vector<int> sums(size_t(n) * 4, 0);
    const auto row = [&](int y) { return src + std::clamp(y, 0, height - 1) * stride + x0; };
    for (int y = -radius; y <= radius; ++y) {
        const quint32* r = row(y);
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < 4; ++c)
                sums[size_t(i) * 4 + size_t(c)] += int((r[i] >> (8 * c)) & 0xff);
    }
    for (int y = 0; y < height; ++y) {
        quint32* out = dst + y * stride + x0;
        const quint32* add = row(y + radius + 1);
        const quint32* sub = row(y - radius);
        for (int i = 0; i < n; ++i) {
            int* sum = &sums[size_t(i) * 4];
            quint32 px = 0;
            for (int c = 0; c < 4; ++c) {
                px |= quint32((sum[c] + half) / window) << (8 * c);
                sum[c] += int((add[i] >> (8 * c)) & 0xff) - int((sub[i] >> (8 * c)) & 0xff);
            }
            out[i] = px;
        }
    }
}

} // namespace

double blurSigma(int width) { return std::max(0.012 * width, 6.0); }
double pixelCell(int width) { return std::max(0.016 * width, 8.0); }

QImage gaussian(const QImage& image, double sigma)
{
    if (image.isNull())
        return {};
    QImage a = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage b(a.size(), a.format());
    const int w = a.width(), h = a.height();
    const int stride = int(a.bytesPerLine() / 4);
    for (int radius : boxRadii(sigma)) {
        const auto* src = reinterpret_cast<const quint32*>(a.constBits());
        auto* dst = reinterpret_cast<quint32*>(b.bits());
        inChunks(h, qsizetype(w) * h, [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y)
                boxLine(src + y * stride, dst + y * stride, w, 1, radius);
        });
        std::swap(a, b);
        src = reinterpret_cast<const quint32*>(a.constBits());
        dst = reinterpret_cast<quint32*>(b.bits());
        inChunks(w, qsizetype(w) * h, [&](int x0, int x1) { boxColumns(src, dst, stride, h, x0, x1, radius); });
        std::swap(a, b);
    }
    return a.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
}

namespace {

// A blur this wide keeps no detail finer than a few pixels, so it is made on a copy reduced
// until sigma is about eight pixels: a fraction of the work.
int reduction(double sigma) { return std::max(1, int(sigma / 8)); }

} // namespace

QImage blurredReduced(const QImage& image)
{
    if (image.isNull())
        return {};
    const double sigma = blurSigma(image.width());
    const int factor = reduction(sigma);
    if (factor == 1)
        return gaussian(image, sigma);
    const QSize reduced((image.width() + factor - 1) / factor, (image.height() + factor - 1) / factor);
    return gaussian(image.scaled(reduced, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), sigma / factor);
}

QImage blurred(const QImage& image)
{
    const QImage soft = blurredReduced(image);
    if (soft.isNull() || soft.size() == image.size())
        return soft;
    return soft.scaled(image.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage pixelated(const QImage& image) { return pixelated(image, image.size()); }

QImage pixelated(const QImage& image, QSize size)
{
    if (image.isNull() || size.isEmpty())
        return {};
    // Both 32-bit formats hold a pixel the same way; only others need converting.
    const QImage::Format format = image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    const QImage src = image.convertToFormat(format);
    const double cell = pixelCell(src.width());
    const int w = src.width(), h = src.height();
    const auto edge = [cell](int i) { return int(std::lround(i * cell)); };
    // For each pixel of the result along one axis, the picture's pixel at the centre of the cell
    // under that pixel's centre.
    const auto centres = [&](int count, int full) {
        const int cells = int(std::ceil(full / cell));
        std::vector<int> at(static_cast<size_t>(count));
        int c = 0;
        for (int i = 0; i < count; ++i) {
            const double x = (i + 0.5) * full / count;
            while (c + 1 < cells && edge(c + 1) <= x)
                ++c;
            at[size_t(i)] = std::clamp(int((c + 0.5) * cell), 0, full - 1);
        }
        return at;
    };
    const std::vector<int> xs = centres(size.width(), w), ys = centres(size.height(), h);
    QImage out(size, format);
    const size_t rowBytes = size_t(size.width()) * 4;
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(out.scanLine(y));
        // Rows of one cell are alike: copy the one above.
        if (y > 0 && ys[size_t(y)] == ys[size_t(y - 1)]) {
            std::memcpy(line, out.constScanLine(y - 1), rowBytes);
            continue;
        }
        const auto* centreRow = reinterpret_cast<const quint32*>(src.constScanLine(ys[size_t(y)]));
        for (int x = 0; x < size.width(); ++x)
            line[x] = centreRow[xs[size_t(x)]];
    }
    return out;
}

} // namespace ImageFilters
