/*
 * Feeds a drag to the document according to its current tool. The caller sets the shot's size,
 * reports each movement and then the end; positions become fractions of the shot on the way in.
 * Moves and drawings take effect while the drag runs, whereas texts, steps and crops are settled
 * on release. A drawing in progress lives in the document as its draft, while the mark being moved
 * and the crop frame are kept here until the drag ends.
 */
#include "Editor/AnnotationInput.h"

#include "Editor/ShotDocument.h"

#include <cmath>
#include <numbers>

namespace {

bool isStrokeKind(Shot::Tool kind) { return kind == Shot::Tool::pen || kind == Shot::Tool::highlighter; }

// Zero counts as positive, so a Shift drag straight along one axis still opens into a square.
double signOf(double v) { return v < 0 ? -1 : 1; }

} // namespace

AnnotationInput::AnnotationInput(ShotDocument& doc)
    : m_doc(doc)
{
}

QPointF AnnotationInput::fraction(QPointF p) const
{
    return QPointF(m_size.width() > 0 ? p.x() / m_size.width() : 0, m_size.height() > 0 ? p.y() / m_size.height() : 0);
}

double AnnotationInput::aspect() const { return m_size.height() > 0 ? m_size.width() / m_size.height() : 1; }

void AnnotationInput::changed(QPointF start, QPointF current, bool shift)
{
    const QPointF s = fraction(start);
    const QPointF c = fraction(current);
    switch (m_doc.tool()) {
    case Shot::Tool::text:
    case Shot::Tool::step:
        // These two are placed on release, in ended(), so movement means nothing to them.
        return;
    case Shot::Tool::crop:
        m_crop = QRectF(std::min(s.x(), c.x()), std::min(s.y(), c.y()), std::abs(c.x() - s.x()), std::abs(c.y() - s.y()));
        return;
    case Shot::Tool::select:
        select(s, c);
        return;
    default:
        draw(s, c, shift);
    }
}

void AnnotationInput::select(QPointF s, QPointF c)
{
    // The first change of a drag picks the mark; later ones keep it until ended() lets go, even if
    // other marks come under the pointer.
    if (!m_moving) {
        const QList<Annotation>& marks = m_doc.annotations();
        // Searched from the back, so where marks overlap the one added later wins.
        for (auto it = marks.crbegin(); it != marks.crend(); ++it) {
            if (it->hit(s, aspect())) {
                m_moving = Moving{it->id, *it};
                break;
            }
        }
        if (!m_moving) {
            // The test uses the drag's start, so dragging on from an empty spot picks up none of
            // the marks it passes.
            m_doc.setSelection({});
            m_doc.setSelectedText({});
            return;
        }
        m_doc.setSelection(m_moving->id);
        m_doc.setSelectedText({});
    }
    QList<Annotation> marks = m_doc.annotations();
    for (Annotation& a : marks) {
        if (a.id == m_moving->id) {
            // The whole offset is applied to the copy taken at the press, not to the last
            // position, so steps don't add up twice: from 0.2 to 0.5 is a shift of 0.3 however
            // many changes came between.
            a = m_moving->origin.moved(QSizeF(c.x() - s.x(), c.y() - s.y()));
            m_doc.setAnnotations(marks);
            return;
        }
    }
}

void AnnotationInput::draw(QPointF s, QPointF c, bool shift)
{
    // Every tool that reaches here draws a mark of its own kind.
    Annotation draft;
    // Colour and width are read when the draft begins; later changes of the drag extend that
    // draft.
    if (m_doc.draft()) {
        draft = *m_doc.draft();
    } else {
        draft.kind = m_doc.tool();
        draft.points = {s};
        draft.color = m_doc.color();
        draft.width = m_doc.strokeWidth();
        draft.filled = false;
        draft.number = 1;
        draft.fontSize = 28;
    }
    if (isStrokeKind(draft.kind))
        draft.points << c;
    else
        draft.points = {s, constrained(draft.kind, s, c, shift)};
    m_doc.setDraft(draft);
}

QPointF AnnotationInput::constrained(Shot::Tool kind, QPointF s, QPointF c, bool shift) const
{
    if (!shift)
        return c;
    const double a = aspect();
    const double dx = c.x() - s.x();
    const double dy = (c.y() - s.y()) / a; // in units of the shot's width, so squares are square on screen
    if (kind == Shot::Tool::arrow || kind == Shot::Tool::line) {
        constexpr double step = std::numbers::pi / 4;
        // Rounds to the nearest of eight directions. With dx 0.3 and dy 0.1 the angle is about
        // 18°, which snaps to 0, so the line lies flat and keeps its length of about 0.316.
        const double angle = std::round(std::atan2(dy, dx) / step) * step;
        const double length = std::hypot(dx, dy);
        return QPointF(s.x() + length * std::cos(angle), s.y() + a * length * std::sin(angle));
    }
    // The longer side sets both. At aspect 2, a drag of 0.2 by 0.1 has dy 0.05 and d 0.2, so it
    // ends 0.2 across and 0.4 down, which is a square on screen.
    const double d = std::max(std::abs(dx), std::abs(dy));
    return QPointF(s.x() + d * signOf(dx), s.y() + a * d * signOf(dy));
}

void AnnotationInput::ended(QPointF end)
{
    const QPointF l = fraction(end);
    switch (m_doc.tool()) {
    case Shot::Tool::select:
        m_moving.reset();
        return;
    case Shot::Tool::text:
        place(Shot::Tool::text, l);
        // One text per pick of the tool; the step tool stays on, so several steps can be placed in
        // a row.
        m_doc.setTool(Shot::Tool::select);
        return;
    case Shot::Tool::step:
        place(Shot::Tool::step, l);
        return;
    case Shot::Tool::crop:
        if (m_crop) {
            const QRectF r = *m_crop;
            // The frame is copied and cleared first, so it is already gone while the document
            // applies the crop.
            m_crop.reset();
            m_doc.applyCrop(r);
        }
        return;
    default:
        finishDraft();
    }
}

void AnnotationInput::place(Shot::Tool kind, QPointF at)
{
    Annotation a;
    a.kind = kind;
    a.points = {at};
    a.color = m_doc.color();
    a.width = m_doc.strokeWidth();
    a.filled = false;
    a.text = kind == Shot::Tool::text ? QStringLiteral("Text") : QString();
    a.number = kind == Shot::Tool::step ? m_doc.nextStep() : 1;
    // Text size follows the stroke width: width 5 gives 2 × 5 + 22 = 32.
    a.fontSize = 2 * m_doc.strokeWidth() + 22;
    QList<Annotation> marks = m_doc.annotations();
    marks << a;
    m_doc.setAnnotations(marks);
    m_doc.setSelection(a.id);
}

void AnnotationInput::finishDraft()
{
    if (!m_doc.draft())
        return;
    Annotation draft = *m_doc.draft();
    // Cleared before the size check, so a drawing too small to keep also vanishes from the
    // document.
    m_doc.setDraft(std::nullopt);
    const QRectF box = draft.rect();
    // Fractions carry binary noise: a box of exactly the minimum must not pass for a larger one.
    constexpr double noise = 1e-9;
    // One side over the minimum is enough, so a flat line passes. On a shot 800 wide, a width of
    // 0.005 is exactly 4 and doesn't count as larger.
    if (!(m_size.width() * box.width() > minimumSize + noise || m_size.height() * box.height() > minimumSize + noise))
        return;
    if (isStrokeKind(draft.kind))
        draft.points = simplify(draft.points);
    QList<Annotation> marks = m_doc.annotations();
    marks << draft;
    m_doc.setAnnotations(marks);
    m_doc.setSelection(draft.id);
}

QList<QPointF> AnnotationInput::simplify(const QList<QPointF>& points)
{
    if (points.isEmpty())
        return points;
    QList<QPointF> kept{points.first()};
    for (qsizetype i = 1; i < points.size(); ++i) {
        // Measured from the last kept point, not the previous one, so a slow drag still leaves
        // points: x at 0, 0.001, 0.002 and 0.003 keeps 0 and 0.003.
        const QPointF d = points[i] - kept.last();
        if (std::hypot(d.x(), d.y()) > simplifyDistance)
            kept << points[i];
    }
    // Exactly the last point, not merely near it: the stroke must end where the pointer did.
    if (kept.last().x() != points.last().x() || kept.last().y() != points.last().y())
        kept << points.last();
    return kept;
}
