/*
 * Computes the outline as one list of segments, running from the top left down, along the bottom
 * and up to the top right. The SVG path and the region both walk that list, so a change to the
 * outline reaches the two together.
 */
#include "Notch/NotchShape.h"

#include <QPainterPath>

#include <algorithm>

QList<NotchShape::Segment> NotchShape::segments(const QRectF& rect) const
{
    const double t = topRadius;
    // The bottom radius shrinks until the corners fit: with the default radii, a rect 200 wide and
    // 20 high gives min(10, 6, 92) = 6. The outer max keeps it at 0 when the rect is too small for
    // the flares alone.
    const double r = std::max(0.0, std::min({bottomRadius, (rect.height() - t) / 2, (rect.width() - 2 * t) / 2}));
    const double left = rect.left(), right = rect.right(), top = rect.top(), bottom = rect.bottom();
    return {
        {{left, top}, std::nullopt},
        {{left + t, top + t}, QPointF(left + t, top)},
        {{left + t, bottom - r}, std::nullopt},
        {{left + t + r, bottom}, QPointF(left + t, bottom)},
        {{right - t - r, bottom}, std::nullopt},
        {{right - t, bottom - r}, QPointF(right - t, bottom)},
        {{right - t, top + t}, std::nullopt},
        {{right, top}, QPointF(right - t, top)},
    };
}

QString NotchShape::svgPath(const QRectF& rect) const
{
    const auto n = [](double v) { return QString::number(v, 'f', 2); };
    QString path;
    const QList<Segment> parts = segments(rect);
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const Segment& s = parts.at(i);
        if (i == 0)
            path += QStringLiteral("M %1 %2").arg(n(s.to.x()), n(s.to.y()));
        else if (s.control)
            path += QStringLiteral(" Q %1 %2 %3 %4").arg(n(s.control->x()), n(s.control->y()), n(s.to.x()), n(s.to.y()));
        else
            path += QStringLiteral(" L %1 %2").arg(n(s.to.x()), n(s.to.y()));
    }
    return path + QStringLiteral(" Z");
}

QRegion NotchShape::region(const QRectF& rect) const
{
    QPainterPath path;
    const QList<Segment> parts = segments(rect);
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const Segment& s = parts.at(i);
        if (i == 0)
            path.moveTo(s.to);
        else if (s.control)
            path.quadTo(*s.control, s.to);
        else
            path.lineTo(s.to);
    }
    path.closeSubpath();
    // The curves are flattened to straight edges and the points rounded to whole pixels, since
    // QRegion takes integer coordinates.
    return QRegion(path.toFillPolygon().toPolygon());
}
