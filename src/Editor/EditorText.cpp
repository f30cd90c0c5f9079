#include "Editor/EditorText.h"

#include "Editor/ImageFilters.h"

#include <QCache>
#include <QDataStream>
#include <QIODevice>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>

#include <cmath>
#include <mutex>

static void initEditorFonts() { Q_INIT_RESOURCE(halvane_editor_fonts); }

namespace EditorText {

namespace {

// Faces are laid out at a fixed size and scaled, so glyph positions don't depend on hinting at
// the output size.
constexpr double layoutSize = 100;

// Shadows as they land on device pixels, for repaints of marks that didn't change.
constexpr int shadowCacheKb = 32 * 1024;
constexpr int shadowKeptKb = 2 * 1024;
std::mutex shadowMutex;
QCache<QByteArray, QImage> shadows(shadowCacheKb);

QFont::Weight qtWeight(Shot::Weight w)
{
    switch (w) {
    case Shot::Weight::regular:
        return QFont::Normal;
    case Shot::Weight::semibold:
        return QFont::DemiBold;
    case Shot::Weight::bold:
        return QFont::Bold;
    case Shot::Weight::heavy:
        return QFont::ExtraBold;
    }
    return QFont::Bold;
}

QFont layoutFont(Shot::Weight weight)
{
    ensureFonts();
    QFont f(family());
    f.setPixelSize(int(layoutSize));
    f.setWeight(qtWeight(weight));
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

QStringList lines(const QString& text) { return text.split(QLatin1Char('\n')); }

} // namespace

void ensureFonts()
{
    static std::once_flag once;
    std::call_once(once, [] {
        initEditorFonts();
        for (const char* face : {"Inter-Regular.otf", "Inter-SemiBold.otf", "Inter-Bold.otf", "Inter-ExtraBold.otf"})
            QFontDatabase::addApplicationFont(QStringLiteral(":/editor/fonts/") + QLatin1String(face));
    });
}

QString family() { return QStringLiteral("Inter"); }

QFont font(double size, Shot::Weight weight)
{
    QFont f = layoutFont(weight);
    f.setPixelSize(std::max(1, int(std::lround(size))));
    return f;
}

namespace {

// Lines laid out at the layout size: their outline and their box.
struct Layout {
    QPainterPath shape;
    QSizeF box;
};

// Labels and headlines are laid out again on every paint of the canvas, with the same text:
// shaping them once is enough.
std::mutex layoutMutex;
QCache<std::pair<int, QString>, Layout> layouts(256);

Layout layout(const QString& text, Shot::Weight weight, bool leading = false)
{
    const std::pair<int, QString> key(int(weight) * 2 + int(leading), text);
    {
        const std::lock_guard lock(layoutMutex);
        if (const Layout* found = layouts.object(key))
            return *found;
    }
    const QFont f = layoutFont(weight);
    const QFontMetricsF m(f);
    const QStringList all = lines(text);
    double width = 0;
    for (const QString& line : all)
        width = std::max(width, m.horizontalAdvance(line));
    Layout made;
    for (qsizetype i = 0; i < all.size(); ++i) {
        const double x = leading ? 0 : (width - m.horizontalAdvance(all[i])) / 2;
        made.shape.addText(QPointF(x, m.ascent() + double(i) * m.height()), f, all[i]);
    }
    made.box = QSizeF(width, m.height() * double(all.size()));
    const std::lock_guard lock(layoutMutex);
    layouts.insert(key, new Layout(made));
    return made;
}

} // namespace

QSizeF measure(const QString& text, double size, Shot::Weight weight)
{
    return layout(text, weight).box * (size / layoutSize);
}

QPainterPath path(const QString& text, double size, Shot::Weight weight, QPointF topLeft, bool leading)
{
    const double k = size / layoutSize;
    QTransform t;
    t.translate(topLeft.x(), topLeft.y());
    t.scale(k, k);
    return t.map(layout(text, weight, leading).shape);
}

void softShadow(QPainter& painter, const QPainterPath& shape, const QColor& color, double radius, QPointF offset)
{
    if (color.alpha() == 0 || shape.isEmpty())
        return;
    if (radius <= 0.01) {
        painter.fillPath(shape.translated(offset), color);
        return;
    }
    const double sigma = radius / 2;
    const QTransform& t = painter.worldTransform();
    const double deviceScale = std::max(0.01, std::sqrt(std::abs(t.determinant())));
    // Four pixels of sigma are plenty for a soft edge; more only costs.
    const double k = std::min(deviceScale, 4 / sigma);
    const QRectF box = shape.boundingRect().adjusted(-3 * sigma, -3 * sigma, 3 * sigma, 3 * sigma);
    const auto soft = [&] {
        const QSize px(std::max(1, int(std::ceil(box.width() * k))), std::max(1, int(std::ceil(box.height() * k))));
        QImage mask(px, QImage::Format_ARGB32_Premultiplied);
        mask.fill(Qt::transparent);
        {
            QPainter m(&mask);
            m.setRenderHint(QPainter::Antialiasing);
            m.scale(k, k);
            m.translate(-box.topLeft());
            m.fillPath(shape, color);
        }
        return ImageFilters::gaussian(mask, sigma * k);
    };
    // Scaling the reduced blur up is most of a shadow's cost, so where the painter only scales
    // and moves, the shadow is kept as it lands on device pixels and copied back unscaled.
    // An export's shadows are large and seldom drawn twice; the canvas' are small and drawn on
    // every paint.
    const QTransform device = painter.combinedTransform();
    const QRectF landed = device.mapRect(box.translated(offset));
    if (device.type() > QTransform::TxScale || landed.width() * landed.height() * 4 > shadowKeptKb * 1024.0) {
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(box.translated(offset), soft());
        painter.restore();
        return;
    }
    const QPoint origin(int(std::floor(landed.x())), int(std::floor(landed.y())));
    const QSize size(int(std::ceil(landed.right())) - origin.x(), int(std::ceil(landed.bottom())) - origin.y());
    if (size.isEmpty())
        return;
    QByteArray key;
    {
        QDataStream out(&key, QIODevice::WriteOnly);
        out << shape << color << radius << device.m11() << device.m22() << landed.topLeft() - QPointF(origin) << size;
    }
    QImage kept;
    {
        const std::lock_guard lock(shadowMutex);
        if (const QImage* found = shadows.object(key))
            kept = *found;
    }
    if (kept.isNull()) {
        kept = QImage(size, QImage::Format_ARGB32_Premultiplied);
        kept.fill(Qt::transparent);
        QPainter d(&kept);
        d.setRenderHint(QPainter::SmoothPixmapTransform);
        d.setTransform(device * QTransform::fromTranslate(-origin.x(), -origin.y()));
        d.drawImage(box.translated(offset), soft());
        d.end();
        const std::lock_guard lock(shadowMutex);
        shadows.insert(key, new QImage(kept), int(kept.sizeInBytes() / 1024 + 1));
    }
    painter.save();
    painter.resetTransform();
    painter.drawImage(origin, kept);
    painter.restore();
}

} // namespace EditorText
