/*
 * Paints a shot and its marks at whatever size the caller shows it, and computes the outline of a
 * selected mark. Marks keep positions as fractions of the picture and stroke and font sizes as
 * thousandths of its width; small helpers scale these to the painter's units, so a mark keeps its
 * proportions at different sizes. paint works out which layers a Part asks for and passes each
 * mark to the function that draws its kind. Those functions change the painter's pen and brush
 * freely, because paint saves its state before the first layer and restores it after the last.
 */
#include "Editor/AnnotatedShot.h"

#include "Editor/EditorText.h"
#include "Editor/ShotDocument.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace AnnotatedShot {

namespace {

using Kind = Shot::Tool;

// In a shot shown at 800 × 600, the point (0.5, 0.5) lands at (400, 300).
QPointF at(const QPointF& p, QSizeF size) { return QPointF(p.x() * size.width(), p.y() * size.height()); }

QRectF scaledBox(const Annotation& a, QSizeF size)
{
    // A box dragged up or to the left has a negative width or height, so it is turned the right
    // way round before scaling.
    const QRectF r = a.rect().normalized();
    return QRectF(r.x() * size.width(), r.y() * size.height(), r.width() * size.width(), r.height() * size.height());
}

// A width of 4 gives 6 units on a shot 1500 wide; at 200 wide it would be 0.8 and is raised to 1,
// so thin strokes stay visible in small views.
double strokeWidth(const Annotation& a, QSizeF size) { return std::max(a.width / 1000 * size.width(), 1.0); }
// This has no floor, unlike strokeWidth, so drawStep and drawText return early when it isn't
// positive.
double fontPoints(const Annotation& a, QSizeF size) { return a.fontSize / 1000 * size.width(); }

QPen basePen(const QColor& color, double width)
{
    QPen pen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    pen.setMiterLimit(10);
    return pen;
}

QPolygonF polyline(const Annotation& a, QSizeF size)
{
    QPolygonF line;
    for (const QPointF& p : a.points)
        line << at(p, size);
    return line;
}

void drawArrow(QPainter& p, const Annotation& a, QSizeF size, double e)
{
    const QPointF from = at(a.points.isEmpty() ? QPointF() : a.points.first(), size);
    const QPointF to = at(a.points.isEmpty() ? QPointF() : a.points.last(), size);
    // Coinciding ends point right: atan2(0, 0) is 0.
    const double theta = std::atan2(to.y() - from.y(), to.x() - from.x());
    const double head = std::max(3.2 * e, 10.0);
    const QPointF dir(std::cos(theta), std::sin(theta));
    p.setPen(basePen(a.color, e));
    // The shaft stops short of the tip so that its round end lies under the head. With e = 5 the
    // head is 16 long and the shaft ends 12.8 before the tip.
    p.drawLine(from, to - 0.8 * head * dir);
    // The angle between the shaft and each side of the head, about 27.7 degrees.
    const double spread = M_PI / 6.5;
    QPolygonF triangle;
    triangle << to << to - head * QPointF(std::cos(theta - spread), std::sin(theta - spread))
             << to - head * QPointF(std::cos(theta + spread), std::sin(theta + spread));
    // Outlining the triangle with round joins softens its corners, and carries the head 0.3 × e
    // past its geometric edge.
    QPen edge(a.color, 0.6 * e, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);
    edge.setMiterLimit(10);
    p.setPen(edge);
    p.setBrush(a.color);
    p.drawPolygon(triangle, Qt::WindingFill);
    p.setBrush(Qt::NoBrush);
}

void drawShape(QPainter& p, const Annotation& a, QSizeF size, double e)
{
    const QRectF box = scaledBox(a, size);
    QPainterPath shape;
    if (a.kind == Kind::rect) {
        const double r = std::max(1.2 * e, 2.0);
        shape.addRoundedRect(box, r, r);
    } else {
        shape.addEllipse(box);
    }
    if (a.filled) {
        QColor fill = a.color;
        // The fill keeps 35% of the colour's own alpha, so an already translucent colour gets
        // fainter still: 0.5 becomes 0.175. The outline goes on afterwards at full strength.
        fill.setAlphaF(fill.alphaF() * 0.35f);
        p.fillPath(shape, fill);
    }
    p.strokePath(shape, basePen(a.color, e));
}

// Kinds that aren't strokes fall through to the default and draw nothing. The cases here and
// isStroke have to name the same kinds, because paint asks isStroke first.
void drawStroke(QPainter& p, const Annotation& a, QSizeF size)
{
    const double e = strokeWidth(a, size);
    switch (a.kind) {
    case Kind::arrow:
        drawArrow(p, a, size, e);
        break;
    case Kind::line: {
        const QPointF from = at(a.points.isEmpty() ? QPointF() : a.points.first(), size);
        const QPointF to = at(a.points.isEmpty() ? QPointF() : a.points.last(), size);
        p.setPen(basePen(a.color, e));
        p.drawLine(from, to);
        break;
    }
    case Kind::rect:
    case Kind::ellipse:
        drawShape(p, a, size, e);
        break;
    case Kind::pen:
        // A single point draws nothing.
        if (a.points.size() >= 2) {
            const QPolygonF line = polyline(a, size);
            // Flat segments with a disc on every point cover what round caps and joins do, at a
            // fraction of the cost of filling one outline that crosses itself. Overlaps would
            // show through a translucent colour, so only an opaque stroke is drawn that way.
            if (a.color.alpha() == 255) {
                QPen flat = basePen(a.color, e);
                flat.setCapStyle(Qt::FlatCap);
                p.setPen(flat);
                for (qsizetype i = 1; i < line.size(); ++i)
                    p.drawLine(line[i - 1], line[i]);
                p.setPen(Qt::NoPen);
                p.setBrush(a.color);
                for (const QPointF& point : line)
                    p.drawEllipse(point, e / 2, e / 2);
                p.setBrush(Qt::NoBrush);
            } else {
                p.setPen(basePen(a.color, e));
                p.drawPolyline(line);
            }
        }
        break;
    case Kind::highlighter:
        if (a.points.size() >= 2) {
            // Multiply darkens what lies beneath instead of covering it, so dark text stays
            // readable under the marker. The save and restore keep that mode from reaching the
            // marks drawn next.
            p.save();
            p.setCompositionMode(QPainter::CompositionMode_Multiply);
            QColor c = a.color;
            c.setAlphaF(c.alphaF() * 0.45f);
            // The marker is 3.5 times as wide as a normal stroke: 14 for e = 4. Its colour is
            // translucent, so the path is stroked in one go; separate segments would show darker
            // where they overlap.
            QPen pen(c, 3.5 * e, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);
            pen.setMiterLimit(10);
            p.setPen(pen);
            // Two points make one line, which has a quicker way through the painter.
            if (a.points.size() == 2)
                p.drawLine(at(a.points[0], size), at(a.points[1], size));
            else
                p.drawPolyline(polyline(a, size));
            p.restore();
        }
        break;
    default:
        break;
    }
}

void drawStep(QPainter& p, const Annotation& a, QSizeF size)
{
    const double f = fontPoints(a, size);
    if (f <= 0)
        return;
    const QPointF centre = at(a.points.isEmpty() ? QPointF() : a.points.first(), size);
    // All measures follow the font size. At f = 20 the disc is 28 across, its border 2 wide and
    // its digits 16 in size.
    const double d = 1.4 * f;
    const QRectF circle(centre.x() - d / 2, centre.y() - d / 2, d, d);
    QPainterPath disc;
    disc.addEllipse(circle);
    // The shadow goes first, so the disc covers all but its rim.
    EditorText::softShadow(p, disc, QColor::fromRgbF(0, 0, 0, 0.3f), 0.15 * f, QPointF(0, 0.05 * f));
    p.fillPath(disc, a.color);
    const double border = std::max(0.1 * f, 1.0);
    p.setPen(QPen(Qt::white, border));
    p.setBrush(Qt::NoBrush);
    // The pen straddles its line, so the circle shrinks by half the border to keep the ring inside
    // the disc.
    p.drawEllipse(circle.adjusted(border / 2, border / 2, -border / 2, -border / 2));
    const QString number = QString::number(a.number);
    // Size and weight must be the same here as in the path call below, or the number sits off
    // centre.
    const QSizeF natural = EditorText::measure(number, 0.8 * f, Shot::Weight::bold);
    const QPointF topLeft(centre.x() - natural.width() / 2, centre.y() - natural.height() / 2);
    p.fillPath(EditorText::path(number, 0.8 * f, Shot::Weight::bold, topLeft), Qt::white);
}

void drawText(QPainter& p, const Annotation& a, QSizeF size)
{
    const double f = fontPoints(a, size);
    if (f <= 0)
        return;
    const QPointF anchor = at(a.points.isEmpty() ? QPointF() : a.points.first(), size);
    // Each line of the text on a line of its own, all starting at the anchor.
    const QString lines = a.text.isEmpty() ? QStringLiteral("Text") : Annotation::lines(a.text).join(QLatin1Char('\n'));
    const QSizeF natural = EditorText::measure(lines, f, Shot::Weight::semibold);
    if (a.filled) {
        // The pill leaves 0.4 × f at each side of the text and 0.15 × f above and below. At f = 20
        // it starts 15 above the anchor and its text 12 above, while unfilled text starts at 15;
        // switching the fill moves the text by 3.
        const QRectF pill(anchor.x() - 0.4 * f, anchor.y() - 0.75 * f, natural.width() + 0.8 * f, natural.height() + 0.3 * f);
        QPainterPath back;
        back.addRoundedRect(pill, 0.3 * f, 0.3 * f);
        p.fillPath(back, a.color);
        p.fillPath(EditorText::path(lines, f, Shot::Weight::semibold, QPointF(anchor.x(), pill.y() + 0.15 * f), true), contrast(a.color));
    } else {
        const QPainterPath glyphs = EditorText::path(lines, f, Shot::Weight::semibold, QPointF(anchor.x(), anchor.y() - 0.75 * f), true);
        EditorText::softShadow(p, glyphs, QColor::fromRgbF(0, 0, 0, 0.35f), 0.08 * f, QPointF());
        p.fillPath(glyphs, a.color);
    }
}

void drawRegion(QPainter& p, const QImage& filtered, const Annotation& a, QSizeF size)
{
    if (filtered.isNull())
        return;
    const QRectF box = scaledBox(a, size);
    // A region without width or height still covers one unit, which keeps the source rectangle
    // from being empty.
    const QRectF target(box.x(), box.y(), std::max(box.width(), 1.0), std::max(box.height(), 1.0));
    // The filtered picture may have another size than the drawn shot, so the region is mapped into
    // its pixels: with a picture 400 wide and a shot 800 wide, x = 200 reads from 100.
    const double kx = filtered.width() / size.width(), ky = filtered.height() / size.height();
    const QRectF source(target.x() * kx, target.y() * ky, target.width() * kx, target.height() * ky);
    p.save();
    // Intersecting keeps a clip the caller has already set.
    p.setClipRect(target, Qt::IntersectClip);
    p.drawImage(target, filtered, source);
    p.restore();
}

void drawSpotlight(QPainter& p, const Annotation& a, QSizeF size)
{
    QPainterPath veil;
    // With the odd-even rule the inner box is covered twice and so stays open, while the rest of
    // the shot is darkened. Each spotlight lays a veil of its own, so several of them add up.
    veil.setFillRule(Qt::OddEvenFill);
    veil.addRect(QRectF(QPointF(), size));
    const double r = 0.008 * size.width();
    veil.addRoundedRect(scaledBox(a, size), r, r);
    p.fillPath(veil, QColor::fromRgbF(0, 0, 0, 0.55f));
}

} // namespace

QColor accent() { return QColor::fromRgbF(0.0f, 0.48f, 1.0f); }

QColor contrast(const QColor& color)
{
    const QColor c = color.toRgb();
    if (!c.isValid())
        return Qt::white;
    // Weighs the channels by how bright they look. Yellow reaches 0.886 and gets black, pure green
    // stays at 0.587 and gets white. Alpha plays no part.
    const double luminance = 0.299 * c.redF() + 0.587 * c.greenF() + 0.114 * c.blueF();
    return luminance > 0.6 ? QColor(Qt::black) : QColor(Qt::white);
}

QRectF selectionRect(const Annotation& a, QSizeF size)
{
    const double c = fontPoints(a, size);
    const QPointF anchor = at(a.points.isEmpty() ? QPointF() : a.points.first(), size);
    if (a.kind == Kind::step)
        return QRectF(anchor.x() - 0.75 * c, anchor.y() - 0.9 * c, 1.5 * c, 1.8 * c);
    if (a.kind == Kind::text) {
        // The width is estimated from the longest line at 0.62 of the font size per character, not
        // measured. Ten characters at c = 20 give 20 + 124 = 144, and a short text gets at least
        // 40.
        const double n = double(Annotation::longestLine(a.text));
        // Further lines add their height below the first.
        const qsizetype more = Annotation::lines(a.text).size() - 1;
        const double below = double(more) * EditorText::measure(QStringLiteral(" "), c, Shot::Weight::semibold).height();
        return QRectF(anchor.x() - 0.3 * c, anchor.y() - 0.9 * c, std::max(2 * c, c + 0.62 * n * c), 1.8 * c + below);
    }
    const double l = a.width / 1000 * size.width();
    const double grow = l >= 1 ? 4 + l : 5;
    return scaledBox(a, size).adjusted(-grow, -grow, grow, grow);
}

namespace {

bool isStroke(Kind kind)
{
    return kind == Kind::arrow || kind == Kind::line || kind == Kind::rect || kind == Kind::ellipse || kind == Kind::pen
        || kind == Kind::highlighter;
}

} // namespace

bool draftSplits(const ShotDocument& doc) { return doc.draft() && isStroke(doc.draft()->kind); }

// The part decides the layers, and the layers are painted from the bottom up, so the order of the
// blocks below is what settles which mark covers which.
void paint(QPainter& p, ShotDocument& doc, QSizeF size, const QUuid& selected, Part part)
{
    doc.ensureCache();
    // This is a list of its own, so adding the draft leaves the document's marks alone. Parts that
    // exclude the draft draw the finished marks only.
    QList<Annotation> marks = doc.annotations();
    if (doc.draft() && (part == Part::whole || part == Part::draft))
        marks << *doc.draft();
    // Needs a document with a draft: it was appended just now, so it is the last entry.
    if (part == Part::draft)
        marks = marks.mid(marks.size() - 1);
    // These flags name layers, not parts: Part::under sets strokes, while the layer called under
    // belongs to Part::base and Part::whole.
    const bool under = part == Part::whole || part == Part::base;
    const bool strokes = part == Part::whole || part == Part::under || part == Part::draft || part == Part::marks;
    const bool over = part == Part::whole || part == Part::over || part == Part::marks;
    // Within one call the marks keep their list order, even across kinds, so a pixelated region
    // added after a blurred one lies over it.
    const auto each = [&](std::initializer_list<Kind> kinds, auto draw) {
        for (const Annotation& a : marks)
            if (std::find(kinds.begin(), kinds.end(), a.kind) != kinds.end())
                draw(a);
    };

    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Drawn from a copy near the size it shows at: the full picture is only needed at full size.
    const double deviceScale = std::sqrt(std::abs(p.worldTransform().determinant()));
    const QSize shown(int(std::ceil(size.width() * deviceScale)), int(std::ceil(size.height() * deviceScale)));
    if (under) {
        const QImage shot = doc.displayAt(shown);
        if (!shot.isNull())
            p.drawImage(QRectF(QPointF(), size), shot);
        // Regions go over the shot and under the spotlights, so a veil darkens them like the rest
        // of the picture.
        each({Kind::blur, Kind::pixelate}, [&](const Annotation& a) {
            drawRegion(p, a.kind == Kind::blur ? doc.blurredAt(shown) : doc.pixelatedAt(shown), a, size);
        });
        each({Kind::spotlight}, [&](const Annotation& a) { drawSpotlight(p, a, size); });
    }
    if (strokes)
        for (const Annotation& a : marks)
            if (isStroke(a.kind))
                drawStroke(p, a, size);
    if (over) {
        each({Kind::text, Kind::step}, [&](const Annotation& a) {
            if (a.kind == Kind::step)
                drawStep(p, a, size);
            else
                drawText(p, a, size);
        });
        // A null id, or one that matches no mark in the list, leaves the outline out.
        const auto found = selected.isNull() ? marks.end() : std::find_if(marks.begin(), marks.end(), [&](const Annotation& a) {
            return a.id == selected;
        });
        if (found != marks.end()) {
            const double width = std::max(size.width() / 700, 1.0);
            QPen pen(accent(), width, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
            pen.setMiterLimit(10);
            // Dividing by the width keeps the dashes at 5 and the gaps at 4 units: on a shot 1400
            // wide the pen is 2, and 2.5 and 2 pen widths come to just that.
            pen.setDashPattern({5 / width, 4 / width}); // in pen widths
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(selectionRect(*found, size), 3, 3);
        }
    }
    p.restore();
}

} // namespace AnnotatedShot
