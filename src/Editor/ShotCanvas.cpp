#include "Editor/ShotCanvas.h"

#include "Editor/AnnotatedShot.h"
#include "Editor/EditorText.h"
#include "Editor/ImageFilters.h"
#include "Editor/ShotDocument.h"

#include <QBuffer>
#include <QDataStream>
#include <QLinearGradient>
#include <QPainter>
#include <QPaintEngine>
#include <QPainterPath>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <array>
#include <cmath>

namespace ShotCanvas {

namespace {

struct Vec3 {
    double x, y, z;
};

Vec3 rotate(Vec3 p, Vec3 k, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    const Vec3 cross{k.y * p.z - k.z * p.y, k.z * p.x - k.x * p.z, k.x * p.y - k.y * p.x};
    const double dot = k.x * p.x + k.y * p.y + k.z * p.z;
    return {p.x * c + cross.x * s + k.x * dot * (1 - c), p.y * c + cross.y * s + k.y * dot * (1 - c),
            p.z * c + cross.z * s + k.z * dot * (1 - c)};
}

// The four corners turned by `degrees` about the axis (0.35, −1, 0) through the centre, then
// seen from the camera straight in front of the centre.
std::optional<QTransform> tiltTransform(const QRectF& r, double degrees)
{
    if (degrees == 0 || !std::isfinite(degrees) || r.isEmpty())
        return std::nullopt;
    const double len = std::hypot(0.35, 1.0);
    const Vec3 axis{0.35 / len, -1 / len, 0};
    const double angle = degrees * M_PI / 180;
    const double distance = tiltCameraDistance * std::max(r.width(), r.height());
    const QPointF c = r.center();
    QPolygonF from, to;
    for (const QPointF& corner : {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()}) {
        const Vec3 turned = rotate({corner.x() - c.x(), corner.y() - c.y(), 0}, axis, angle);
        const double k = distance / std::max(distance - turned.z, 1e-6);
        from << corner;
        to << QPointF(c.x() + turned.x * k, c.y() + turned.y * k);
    }
    QTransform t;
    if (!QTransform::quadToQuad(from, to, t))
        return std::nullopt;
    return t;
}

QPainterPath roundedOutline(const QRectF& r, double radius)
{
    QPainterPath path;
    const double rr = std::min(radius, std::min(r.width(), r.height()) / 2);
    path.addRoundedRect(r, rr, rr);
    return path;
}

QRectF fill(QSizeF picture, QSizeF area)
{
    if (picture.isEmpty())
        return QRectF(QPointF(), area);
    const double k = std::max(area.width() / picture.width(), area.height() / picture.height());
    const QSizeF s = picture * k;
    return QRectF(QPointF((area.width() - s.width()) / 2, (area.height() - s.height()) / 2), s);
}

QImage saturated(QImage image, double amount)
{
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb px = line[x];
            const double l = 0.2126 * qRed(px) + 0.7152 * qGreen(px) + 0.0722 * qBlue(px);
            const auto ch = [&](int v) { return std::clamp(int(std::lround(l + amount * (v - l))), 0, qAlpha(px)); };
            line[x] = qRgba(ch(qRed(px)), ch(qGreen(px)), ch(qBlue(px)), qAlpha(px));
        }
    }
    return image;
}

void paintBackground(QPainter& p, ShotDocument& doc, QSizeF size)
{
    const QRectF all(QPointF(), size);
    const Shot::Background& bg = doc.background();
    using Kind = Shot::Background::Kind;
    switch (bg.kind) {
    case Kind::gradient: {
        const QList<QColor>& colors = Shot::gradient(bg.gradient);
        QLinearGradient g(all.topLeft(), all.bottomRight());
        for (qsizetype i = 0; i < colors.size(); ++i)
            g.setColorAt(colors.size() == 1 ? 0 : double(i) / double(colors.size() - 1), colors[i]);
        p.fillRect(all, g);
        break;
    }
    case Kind::solid:
        p.fillRect(all, bg.color);
        break;
    case Kind::image:
        if (bg.image && !bg.image->isNull())
            p.drawImage(fill(bg.image->size(), size), *bg.image);
        break;
    case Kind::blurred: {
        const QImage& shot = doc.display();
        if (shot.isNull())
            break;
        const QRectF target = fill(shot.size(), size);
        const double sigma = 0.06 * std::min(size.width(), size.height()) / 2;
        // A few pixels of sigma carry all a soft background shows.
        const double k = std::min(1.0, 4 / std::max(sigma, 0.01));
        const QSize small(std::max(1, int(target.width() * k)), std::max(1, int(target.height() * k)));
        const QImage soft = saturated(ImageFilters::gaussian(shot.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), sigma * k), 1.3);
        p.drawImage(target, soft);
        p.fillRect(all, QColor::fromRgbF(0, 0, 0, 0.15f));
        break;
    }
    case Kind::none:
        break;
    }
}

void paintTitleBar(QPainter& p, const QRectF& bar)
{
    p.fillRect(bar, QColor::fromRgbF(0.16f, 0.16f, 0.16f));
    const double t = bar.height();
    const double d = 0.36 * t, gap = 0.32 * t;
    const std::array<QColor, 3> dots{QColor::fromRgbF(1.0f, 0.37f, 0.34f), QColor::fromRgbF(1.0f, 0.74f, 0.18f),
                                     QColor::fromRgbF(0.16f, 0.79f, 0.25f)};
    double x = bar.x() + 0.45 * t;
    p.setPen(Qt::NoPen);
    for (const QColor& c : dots) {
        p.setBrush(c);
        p.drawEllipse(QRectF(x, bar.center().y() - d / 2, d, d));
        x += d + gap;
    }
    p.setBrush(Qt::NoBrush);
}

void paintShadow(QPainter& p, ShotDocument& doc, const Geometry& g)
{
    const double strength = doc.shadow();
    if (strength > 0)
        EditorText::softShadow(p, roundedOutline(g.framed, g.radius), QColor::fromRgbF(0, 0, 0, float(std::min(0.45 * strength, 1.0))),
                               60 * g.unit * strength, QPointF(0, 24 * g.unit * strength));
}

// Where the painter's pixels start, when its transform lets a picture made in device pixels be
// copied back pixel for pixel: no rotation or shear, the canvas' corner on a whole pixel.
std::optional<QRect> devicePixels(const QPainter& p, QSizeF size)
{
    const QTransform t = p.combinedTransform();
    if (t.type() > QTransform::TxScale)
        return std::nullopt;
    const QRectF device = t.mapRect(QRectF(QPointF(), size));
    const QPoint origin(int(std::floor(device.x())), int(std::floor(device.y())));
    if (origin.x() != device.x() || origin.y() != device.y())
        return std::nullopt;
    return QRect(origin, QSize(int(std::ceil(device.width())), int(std::ceil(device.height()))));
}

// The picture kept in `slot` for `key`, first drawn with `draw` (in canvas points, onto a clear
// picture) when the key or the size changed.
template <typename Draw>
const QImage& kept(QPainter& p, ShotDocument& doc, int slot, const QByteArray& key, QSizeF size, const QRect& device, Draw draw)
{
    ShotDocument::CanvasKeep& keep = doc.canvasKeep(slot);
    if (keep.key != key || keep.image.size() != device.size()) {
        keep.image = QImage(device.size(), QImage::Format_ARGB32_Premultiplied);
        keep.image.fill(Qt::transparent);
        QPainter c(&keep.image);
        c.setRenderHints(p.renderHints());
        c.setTransform(p.combinedTransform() * QTransform::fromTranslate(-device.x(), -device.y()));
        c.setClipRect(QRectF(QPointF(), size));
        draw(c);
        c.end();
        keep.key = key;
    }
    return keep.image;
}

// Copies a picture made in device pixels back onto the painter, pixel for pixel.
void blit(QPainter& p, const QRect& device, const QImage& image)
{
    p.save();
    p.resetTransform();
    p.drawImage(device.topLeft(), image);
    p.restore();
}

// Runs `work` on a thread of Qt's global pool and waits for it. The raster engine splits a fill
// of many spans over that pool unless it already runs on one of its threads; at the canvas' size
// the hand-offs cost more than the fills save (four times the whole repaint on a busy machine).
// When no pool thread is free at once the work runs here: a paint never queues behind others.
template <typename Work>
void onPoolThread(Work work)
{
    QThreadPool* pool = QThreadPool::globalInstance();
    QSemaphore done;
    if (!pool->contains(QThread::currentThread()) && pool->tryStart([&] {
            work();
            done.release();
        }))
        done.acquire();
    else
        work();
}

// What the background and the shadow depend on.
QByteArray backdropKey(QPainter& p, ShotDocument& doc, const Geometry& g, QSizeF size)
{
    QByteArray key;
    QDataStream out(&key, QIODevice::WriteOnly);
    const Shot::Background& bg = doc.background();
    out << int(bg.kind) << bg.gradient << bg.color << quint64(quintptr(bg.image.get())) << size << p.combinedTransform()
        << doc.shadow() << g.framed << g.radius;
    if (bg.kind == Shot::Background::Kind::blurred)
        out << doc.display().cacheKey();
    return key;
}

// What everything but the draft depends on: the backdrop's key, the shot, the marks, the
// headlines and the selection.
QByteArray layersKey(QByteArray key, ShotDocument& doc, const Geometry& g, const Options& options)
{
    QDataStream out(&key, QIODevice::WriteOnly | QIODevice::Append);
    out << g.shot << g.titleBar << doc.display().cacheKey() << options.selectedMark << options.previewScale
        << doc.selectedText() << options.interactive;
    for (const Annotation& a : doc.annotations())
        out << a.id << int(a.kind) << a.points << a.color << a.width << a.filled << a.text << a.number << a.fontSize;
    for (const Shot::TextLayer& t : doc.texts())
        out << t.id << t.text << t.x << t.y << t.size << t.color << int(t.weight);
    return key;
}

// What the backdrop and the framed shot under the strokes depend on: the backdrop's key, the
// shot and the regions and spotlights over it.
QByteArray baseKey(QByteArray key, ShotDocument& doc, const Geometry& g)
{
    QDataStream out(&key, QIODevice::WriteOnly | QIODevice::Append);
    out << g.shot << g.titleBar << doc.display().cacheKey();
    for (const Annotation& a : doc.annotations())
        if (a.kind == Shot::Tool::blur || a.kind == Shot::Tool::pixelate || a.kind == Shot::Tool::spotlight)
            out << int(a.kind) << a.points;
    return key;
}

void paintFramed(QPainter& p, ShotDocument& doc, const Geometry& g, const Options& options, bool shadow,
                 AnnotatedShot::Part part = AnnotatedShot::Part::whole)
{
    using Part = AnnotatedShot::Part;
    const QPainterPath outline = roundedOutline(g.framed, g.radius);
    if (shadow)
        paintShadow(p, doc, g);
    p.save();
    p.setClipPath(outline, Qt::IntersectClip);
    if (g.titleBar > 0 && (part == Part::whole || part == Part::base))
        paintTitleBar(p, QRectF(g.framed.topLeft(), QSizeF(g.framed.width(), g.titleBar)));
    p.translate(g.shot.topLeft());
    AnnotatedShot::paint(p, doc, g.shot.size(), options.selectedMark, part);
    p.restore();
    if (part != Part::whole && part != Part::over && part != Part::marks)
        return;
    // The inner stroke: half the pen inside the outline.
    const double line = std::max(g.unit, 0.5);
    p.save();
    p.setClipPath(outline, Qt::IntersectClip);
    p.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.12f), 2 * line));
    p.setBrush(Qt::NoBrush);
    p.drawPath(outline);
    p.restore();
}

struct Headline {
    QString text;
    QSizeF natural;
    QRectF padded;
};

Headline layoutHeadline(const Shot::TextLayer& layer, QSizeF size, double unit)
{
    Headline h;
    h.text = layer.text.isEmpty() ? QStringLiteral(" ") : layer.text;
    h.natural = EditorText::measure(h.text, layer.size * unit, layer.weight);
    const double pad = 8 * unit;
    const QSizeF box(h.natural.width() + 2 * pad, h.natural.height() + 2 * pad);
    const QPointF centre(layer.x * size.width(), layer.y * size.height());
    h.padded = QRectF(centre - QPointF(box.width() / 2, box.height() / 2), box);
    return h;
}

void paintHeadlines(QPainter& p, ShotDocument& doc, QSizeF size, double unit, const Options& options)
{
    for (const Shot::TextLayer& layer : doc.texts()) {
        const Headline h = layoutHeadline(layer, size, unit);
        const double pad = 8 * unit;
        const QPainterPath glyphs = EditorText::path(h.text, layer.size * unit, layer.weight, h.padded.topLeft() + QPointF(pad, pad));
        EditorText::softShadow(p, glyphs, QColor::fromRgbF(0, 0, 0, 0.25f), 6 * unit, QPointF(0, 2 * unit));
        p.fillPath(glyphs, layer.color);
        if (options.interactive && doc.selectedText() == layer.id) {
            const double width = 2 / options.previewScale;
            QPen pen(AnnotatedShot::accent(), width, Qt::CustomDashLine);
            pen.setDashPattern({(6 / options.previewScale) / width, (4 / options.previewScale) / width});
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(h.padded.adjusted(width / 2, width / 2, -width / 2, -width / 2), 6 * unit, 6 * unit);
        }
    }
}

// The interactive composition onto `p`, whose pixels are `device`, from the pictures kept in the
// document's slots 0 to 2.
void paintKeeping(QPainter& p, ShotDocument& doc, const Geometry& g, QSizeF size, const Options& options, const QRect& device)
{
    using Part = AnnotatedShot::Part;
    const QByteArray backdrop = backdropKey(p, doc, g, size);
    const QImage& base = kept(p, doc, 0, baseKey(backdrop, doc, g), size, device, [&](QPainter& c) {
        paintBackground(c, doc, size);
        paintFramed(c, doc, g, options, true, Part::base);
    });
    if (AnnotatedShot::draftSplits(doc)) {
        const QByteArray key = layersKey(backdrop, doc, g, options);
        // The strokes made go onto a copy of the base: a highlighter multiplies what lies under it.
        blit(p, device, kept(p, doc, 1, key, size, device, [&](QPainter& c) {
                 blit(c, QRect(QPoint(), device.size()), base);
                 paintFramed(c, doc, g, options, false, Part::under);
             }));
        paintFramed(p, doc, g, options, false, Part::draft);
        blit(p, device, kept(p, doc, 2, key, size, device, [&](QPainter& c) {
                 paintFramed(c, doc, g, options, false, Part::over);
                 paintHeadlines(c, doc, size, g.unit, options);
             }));
        return;
    }
    blit(p, device, base);
    paintFramed(p, doc, g, options, false, Part::marks);
    paintHeadlines(p, doc, size, g.unit, options);
}

} // namespace

QPolygonF Geometry::corners() const
{
    QPolygonF quad{framed.topLeft(), framed.topRight(), framed.bottomRight(), framed.bottomLeft()};
    return tilt ? tilt->map(quad) : quad;
}

Geometry geometry(const ShotDocument& doc, QSizeF size, bool flat)
{
    Geometry g;
    g.canvas = size;
    const double W = size.width(), H = size.height();
    const double S = std::min(W, H);
    g.unit = S / 1000;
    g.margin = S * doc.padding();
    g.radius = g.unit * doc.radius();
    const double aw = std::max(W - 2 * g.margin, 10.0), ah = std::max(H - 2 * g.margin, 10.0);
    const QSizeF px = doc.pixelSize();
    const double f = doc.windowFrame() ? 0.035 : 0;
    const double k = std::min(aw / px.width(), ah / (px.height() + f * px.width())) * doc.scale();
    const double w = px.width() * k, h = px.height() * k;
    g.titleBar = f * w;
    const double framedH = h + g.titleBar;
    double dy = 0;
    switch (doc.placement()) {
    case Shot::Placement::center:
        break;
    case Shot::Placement::top:
        dy = g.margin - (H - framedH) / 2;
        break;
    case Shot::Placement::bleed:
        dy = (H - framedH) / 2 + g.radius + 0.08 * framedH;
        break;
    }
    g.framed = QRectF((W - w) / 2, (H - framedH) / 2 + dy, w, framedH);
    g.shot = QRectF(g.framed.x(), g.framed.y() + g.titleBar, w, h);
    if (!flat)
        g.tilt = tiltTransform(g.framed, doc.tilt());
    return g;
}

QList<QRectF> headlineRects(const ShotDocument& doc, QSizeF size)
{
    const double unit = std::min(size.width(), size.height()) / 1000;
    QList<QRectF> rects;
    for (const Shot::TextLayer& layer : doc.texts())
        rects << layoutHeadline(layer, size, unit).padded;
    return rects;
}

void paintCanvas(QPainter& p, ShotDocument& doc, QSizeF size, const Options& options)
{
    const Geometry g = geometry(doc, size, options.flat);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setClipRect(QRectF(QPointF(), size), Qt::IntersectClip);
    // Interactive repaints keep pictures of what changes seldom: the backdrop with the shot and
    // its regions, and while a stroke is drawn, the strokes made and what lies over them.
    if (const std::optional<QRect> device = options.interactive && !g.tilt ? devicePixels(p, size) : std::nullopt) {
        // The raster engine paints into memory and can take the paint from another thread while
        // this one waits; any other engine is drawn here.
        if (p.paintEngine() && p.paintEngine()->type() == QPaintEngine::Raster)
            onPoolThread([&] { paintKeeping(p, doc, g, size, options, *device); });
        else
            paintKeeping(p, doc, g, size, options, *device);
        p.restore();
        return;
    }
    paintBackground(p, doc, size);
    p.save();
    if (g.tilt)
        p.setWorldTransform(*g.tilt, true);
    paintFramed(p, doc, g, options, true);
    p.restore();
    paintHeadlines(p, doc, size, g.unit, options);
    p.restore();
}

} // namespace ShotCanvas
