/*
 * Decides at the press whether a drag belongs to a headline or to the annotation input, and sends
 * the later moves and the release the same way. At most one of the two drags is under way, and a
 * press that hits neither leaves both unset, so what follows it is ignored. The canvas size must
 * be set first, since an empty canvas takes no press.
 */
#include "Editor/CanvasPointer.h"

#include "Editor/ShotCanvas.h"
#include "Editor/ShotDocument.h"

#include <algorithm>
#include <cmath>

CanvasPointer::CanvasPointer(ShotDocument& doc)
    : m_doc(doc)
    , m_input(doc)
{
}

QRectF CanvasPointer::shotRect() const { return ShotCanvas::geometry(m_doc, m_canvas, true).shot; }

void CanvasPointer::press(QPointF pos, bool shift)
{
    m_headline.reset();
    m_start.reset();
    if (m_canvas.isEmpty())
        return;
    // Headlines lie over the shot and take the pointer only with the select tool.
    if (m_doc.tool() == Shot::Tool::select) {
        const QList<QRectF> rects = ShotCanvas::headlineRects(m_doc, m_canvas);
        const QList<Shot::TextLayer>& texts = m_doc.texts();
        // Later headlines are tried first, and the smaller count keeps the index valid for both
        // lists.
        for (qsizetype i = std::min(rects.size(), texts.size()) - 1; i >= 0; --i) {
            if (rects[i].contains(pos)) {
                m_headline = Headline{texts[i].id, pos, std::nullopt};
                return;
            }
        }
    }
    // Marks start only over the shot; a drag may still end outside it.
    const QRectF shot = shotRect();
    if (!shot.contains(pos))
        return;
    // Origin and size are fixed here for the whole drag, so its points stay comparable if the
    // layout shifts meanwhile.
    m_origin = shot.topLeft();
    m_input.setSize(shot.size());
    m_start = pos - m_origin;
    m_input.changed(*m_start, *m_start, shift);
}

void CanvasPointer::move(QPointF pos, bool shift)
{
    if (m_headline) {
        dragHeadline(pos);
        return;
    }
    if (m_start)
        m_input.changed(*m_start, pos - m_origin, shift);
}

void CanvasPointer::release(QPointF pos)
{
    if (m_headline) {
        dragHeadline(pos);
        m_headline.reset();
        return;
    }
    if (m_start) {
        m_input.ended(pos - m_origin);
        m_start.reset();
    }
}

void CanvasPointer::dragHeadline(QPointF pos)
{
    const QPointF moved = pos - m_headline->pressed;
    // Once the drag has begun the threshold no longer applies, so the headline can be brought back
    // close to where it was.
    if (!m_headline->start && std::hypot(moved.x(), moved.y()) < headlineDragDistance)
        return;
    QList<Shot::TextLayer> texts = m_doc.texts();
    const auto it = std::find_if(texts.begin(), texts.end(), [&](const Shot::TextLayer& t) { return t.id == m_headline->id; });
    // The headline may have been removed since the press.
    if (it == texts.end())
        return;
    m_doc.setSelectedText(it->id);
    m_doc.setSelection({});
    if (!m_headline->start)
        m_headline->start = QPointF(it->x, it->y);
    // Offsets count from the press: 80 points on a canvas 800 wide move x from 0.5 to 0.6.
    // Clamping keeps the position on the canvas.
    it->x = std::clamp(m_headline->start->x() + moved.x() / m_canvas.width(), 0.0, 1.0);
    it->y = std::clamp(m_headline->start->y() + moved.y() / m_canvas.height(), 0.0, 1.0);
    m_doc.setTexts(texts);
}
