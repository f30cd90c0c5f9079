#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QRegion>
#include <QString>

#include <optional>

// The outline of the notch-shaped surface: a body inset by the top radius on both sides, with
// flares where it meets the screen's top edge and rounded bottom corners. y grows downwards.
struct NotchShape {
    double topRadius = 8;
    double bottomRadius = 10;

    // One segment of the outline: a line to `to`, or a quadratic curve with `control` when set.
    struct Segment {
        QPointF to;
        std::optional<QPointF> control;
        bool operator==(const Segment&) const = default;
    };

    // The start point (top left) followed by the segments of the closed outline.
    QList<Segment> segments(const QRectF& rect) const;
    // The same outline as SVG path data, for the view's shape.
    QString svgPath(const QRectF& rect) const;
    // The pixels inside the outline, for the window system's shape.
    QRegion region(const QRectF& rect) const;
};
