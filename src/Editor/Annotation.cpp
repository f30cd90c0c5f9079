/*
 * Works out which tools draw marks, how a label splits into lines, what box a mark covers and
 * whether a point touches it. The hit test picks its rule by kind: distance to segments for lines
 * and pen strokes, an estimated box for labels and steps, the bounding box for the rest. A label's
 * box is built from the line splitting and character count found here. Moving a mark returns a
 * shifted copy and leaves the original as it was.
 */
#include "Editor/Annotation.h"

#include <QLineF>
#include <QRegularExpression>
#include <QTextBoundaryFinder>

#include <array>
#include <cmath>

namespace {

// Distances are in fractions of the shot's width, so y is divided by the aspect first.
double distanceToSegment(QPointF p, QPointF a, QPointF b, double aspect)
{
    const QPointF pa(p.x(), p.y() / aspect);
    const QPointF aa(a.x(), a.y() / aspect);
    const QPointF ba(b.x(), b.y() / aspect);
    const QPointF d = ba - aa;
    const double len2 = QPointF::dotProduct(d, d);
    QPointF nearest = aa;
    // A click or a repeated point gives a segment of no length; dividing by it would fail, so the
    // distance is then taken to its start.
    if (len2 > 0) {
        // t is how far along the segment the point projects. Clamping it to 0..1 stops the line
        // from being treated as endless past its ends.
        const double t = std::clamp(QPointF::dotProduct(pa - aa, d) / len2, 0.0, 1.0);
        nearest = aa + t * d;
    }
    return QLineF(pa, nearest).length();
}

bool inGrown(const QRectF& box, QPointF p)
{
    return box.adjusted(-0.02, -0.02, 0.02, 0.02).contains(p);
}

} // namespace

std::optional<Shot::Tool> Annotation::kindFromRaw(const QString& raw)
{
    const std::optional<Shot::Tool> tool = Shot::toolFromRaw(raw);
    if (tool && allKinds().contains(*tool))
        return tool;
    return std::nullopt;
}

const QList<Shot::Tool>& Annotation::allKinds()
{
    static const QList<Shot::Tool> all = [] {
        QList<Shot::Tool> list;
        for (const Shot::ToolInfo& info : Shot::tools())
            if (info.tool != Shot::Tool::select && info.tool != Shot::Tool::crop)
                list << info.tool;
        return list;
    }();
    return all;
}

QStringList Annotation::lines(const QString& text)
{
    // The pair \r\n comes first in the pattern so that it counts as one break and not two.
    static const QRegularExpression breaks(QStringLiteral("\\r\\n|[\\r\\n\\x{2028}\\x{2029}]"));
    return text.split(breaks);
}

qsizetype Annotation::longestLine(const QString& text)
{
    qsizetype longest = 0;
    for (const QString& line : lines(text)) {
        QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, line);
        qsizetype n = 0;
        // The finder returns -1 past the end, so an empty line counts zero characters.
        while (graphemes.toNextBoundary() > 0)
            ++n;
        longest = std::max(longest, n);
    }
    return longest;
}

QRectF Annotation::rect() const
{
    if (points.isEmpty())
        return {};
    double x0 = points.first().x(), x1 = x0, y0 = points.first().y(), y1 = y0;
    for (const QPointF& p : points) {
        x0 = std::min(x0, p.x());
        x1 = std::max(x1, p.x());
        y0 = std::min(y0, p.y());
        y1 = std::max(y1, p.y());
    }
    return QRectF(x0, y0, x1 - x0, y1 - y0);
}

bool Annotation::hit(QPointF p, double aspect) const
{
    // Half a finger of slack plus the stroke: width 5 gives 0.005 + 0.02 = 0.025 of the shot's
    // width.
    const double tolerance = width / 1000 + 0.02;
    switch (kind) {
    case Shot::Tool::arrow:
    case Shot::Tool::line: {
        const QPointF a = points.isEmpty() ? QPointF() : points.first();
        const QPointF b = points.isEmpty() ? QPointF() : points.last();
        return distanceToSegment(p, a, b, aspect) < tolerance;
    }
    case Shot::Tool::pen:
    case Shot::Tool::highlighter:
        for (qsizetype i = 1; i < points.size(); ++i)
            if (distanceToSegment(p, points[i - 1], points[i], aspect) < tolerance)
                return true;
        return false;
    case Shot::Tool::text:
    case Shot::Tool::step: {
        const QPointF anchor = points.isEmpty() ? QPointF() : points.first();
        // A label's width is estimated, not measured: 0.6 font sizes a character and at least 2.
        // Ten characters at size 28 give 0.028 × 6 = 0.168 of the shot's width.
        const double g = kind == Shot::Tool::step ? 1.4 : std::max(0.6 * double(longestLine(text)), 2.0);
        const double s = fontSize / 1000 * g;
        // The aspect turns a fraction of the width into a fraction of the height.
        const double h = s * aspect;
        // A step is centred on its anchor, while a label starts there and runs right.
        const double left = kind == Shot::Tool::step ? anchor.x() - s / 2 : anchor.x();
        // Each further line of a label lies one line (1.2 font sizes) lower.
        const double below = kind == Shot::Tool::text ? double(lines(text).size() - 1) * 1.2 * fontSize / 1000 * aspect : 0;
        return inGrown(QRectF(left, anchor.y() - h / 2, s, h + below), p);
    }
    default:
        return inGrown(rect(), p);
    }
}

Annotation Annotation::moved(QSizeF by) const
{
    Annotation copy = *this;
    for (QPointF& p : copy.points)
        p += QPointF(by.width(), by.height());
    return copy;
}
