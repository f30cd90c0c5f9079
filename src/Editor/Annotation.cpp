#include "Editor/Annotation.h"

#include <QLineF>
#include <QRegularExpression>
#include <QTextBoundaryFinder>

#include <array>
#include <cmath>

namespace {

constexpr std::array<std::pair<Annotation::Kind, const char*>, 11> kinds{{
    {Annotation::Kind::arrow, "arrow"},
    {Annotation::Kind::line, "line"},
    {Annotation::Kind::rect, "rect"},
    {Annotation::Kind::ellipse, "ellipse"},
    {Annotation::Kind::pen, "pen"},
    {Annotation::Kind::highlighter, "highlighter"},
    {Annotation::Kind::text, "text"},
    {Annotation::Kind::step, "step"},
    {Annotation::Kind::blur, "blur"},
    {Annotation::Kind::pixelate, "pixelate"},
    {Annotation::Kind::spotlight, "spotlight"},
}};

// Distances are in fractions of the shot's width, so y is divided by the aspect first.
double distanceToSegment(QPointF p, QPointF a, QPointF b, double aspect)
{
    const QPointF pa(p.x(), p.y() / aspect);
    const QPointF aa(a.x(), a.y() / aspect);
    const QPointF ba(b.x(), b.y() / aspect);
    const QPointF d = ba - aa;
    const double len2 = QPointF::dotProduct(d, d);
    QPointF nearest = aa;
    if (len2 > 0) {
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

QString Annotation::raw(Kind kind) { return QString::fromLatin1(kinds[size_t(kind)].second); }

std::optional<Annotation::Kind> Annotation::kindFromRaw(const QString& raw)
{
    for (const auto& [kind, name] : kinds)
        if (raw == QLatin1String(name))
            return kind;
    return std::nullopt;
}

const QList<Annotation::Kind>& Annotation::allKinds()
{
    static const QList<Kind> all = [] {
        QList<Kind> list;
        for (const auto& entry : kinds)
            list << entry.first;
        return list;
    }();
    return all;
}

QStringList Annotation::lines(const QString& text)
{
    static const QRegularExpression breaks(QStringLiteral("\\r\\n|[\\r\\n\\x{2028}\\x{2029}]"));
    return text.split(breaks);
}

qsizetype Annotation::longestLine(const QString& text)
{
    qsizetype longest = 0;
    for (const QString& line : lines(text)) {
        QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, line);
        qsizetype n = 0;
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
    const double tolerance = width / 1000 + 0.02;
    switch (kind) {
    case Kind::arrow:
    case Kind::line: {
        const QPointF a = points.isEmpty() ? QPointF() : points.first();
        const QPointF b = points.isEmpty() ? QPointF() : points.last();
        return distanceToSegment(p, a, b, aspect) < tolerance;
    }
    case Kind::pen:
    case Kind::highlighter:
        for (qsizetype i = 1; i < points.size(); ++i)
            if (distanceToSegment(p, points[i - 1], points[i], aspect) < tolerance)
                return true;
        return false;
    case Kind::text:
    case Kind::step: {
        const QPointF anchor = points.isEmpty() ? QPointF() : points.first();
        const double g = kind == Kind::step ? 1.4 : std::max(0.6 * double(longestLine(text)), 2.0);
        const double s = fontSize / 1000 * g;
        const double h = s * aspect;
        const double left = kind == Kind::step ? anchor.x() - s / 2 : anchor.x();
        // Each further line of a label lies one line (1.2 font sizes) lower.
        const double below = kind == Kind::text ? double(lines(text).size() - 1) * 1.2 * fontSize / 1000 * aspect : 0;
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
