/*
 * Paints a document's canvas in one of three ways: a cached tilted still, a cached drawing
 * stretched while the item resizes, or the live canvas. The document's notify signals and size
 * changes reach changed(), which drops the still and asks for a repaint; paint then makes
 * whichever picture it lacks. Mouse events go to the CanvasPointer created along with the
 * document, and the item repaints after each one it passes on. A press also tells that pointer the
 * item's size.
 */
#include "ShotCanvasItem.h"

#include "Editor/ShotCanvas.h"
#include "ItemImage.h"

#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>

#include <algorithm>

ShotCanvasItem::ShotCanvasItem(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    // Quick items take neither mouse buttons nor hover events until told to.
    setAcceptedMouseButtons(Qt::LeftButton);
    setAcceptHoverEvents(true);
    setAntialiasing(true);
}

ShotCanvasItem::~ShotCanvasItem() = default;

void ShotCanvasItem::setDocument(ShotDocument* doc)
{
    if (m_doc == doc)
        return;
    if (m_doc)
        disconnect(m_doc, nullptr, this, nullptr);
    m_doc = doc;
    m_pointer = doc ? std::make_unique<CanvasPointer>(*doc) : nullptr;
    if (doc) {
        // Every published change redraws: the canvas shows the whole document.
        const QMetaObject* meta = doc->metaObject();
        // The loop below connects through QMetaMethod, so the slot is found by its name as text;
        // renaming changed() without this string would give -1 and connect nothing.
        const int slot = metaObject()->indexOfMethod("changed()");
        // Starting at propertyOffset skips inherited properties such as objectName.
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
            const QMetaProperty p = meta->property(i);
            if (p.hasNotifySignal())
                connect(doc, p.notifySignal(), this, metaObject()->method(slot));
        }
    }
    changed();
    emit documentChanged();
}

// Read while painting, so a change in any of these conditions shows only once something calls
// update().
bool ShotCanvasItem::wantsStill() const { return m_doc && m_doc->tilt() != 0 && !m_hovered && !m_doc->hasDraft(); }

bool ShotCanvasItem::still() const { return m_still; }

void ShotCanvasItem::changed()
{
    m_preview = QImage();
    update();
}

void ShotCanvasItem::paint(QPainter* painter)
{
    if (!m_doc || m_doc->image().isNull() || width() <= 0 || height() <= 0)
        return;
    const QSizeF size(width(), height());
    bool still = false;
    if (wantsStill()) {
        if (m_preview.isNull()) {
            const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 2;
            m_preview = m_doc->renderPreview(size, ratio > 0 ? ratio : 2);
        }
        // A null preview leaves `still` false, so this frame falls through to the stretched or
        // live drawing and the next one tries again.
        if (!m_preview.isNull()) {
            painter->drawImage(QRectF(QPointF(), size), m_preview);
            still = true;
        }
    }
    if (!still && m_resizing) {
        // Made once, at the size the spring ends on: with a resting size of 800 by 500, a frame at
        // 600 by 400 draws that same picture squeezed. Without a resting size, the first frame's
        // size serves.
        if (m_stretched.isNull())
            m_stretched = drawn(m_restingSize.isEmpty() ? size : m_restingSize);
        painter->drawImage(QRectF(QPointF(), size), m_stretched);
    } else if (!still) {
        paintLive(*painter, size);
    }
    clearCorners(*painter, size);
    // m_still follows what was really painted, not what wantsStill() asked for, and changes only
    // here.
    if (still != m_still) {
        m_still = still;
        // Not from inside the paint: a binding may ask for another one.
        QMetaObject::invokeMethod(this, &ShotCanvasItem::stillChanged, Qt::QueuedConnection);
    }
}

void ShotCanvasItem::paintLive(QPainter& painter, QSizeF size)
{
    ShotCanvas::Options options;
    options.interactive = true;
    options.flat = true;
    options.previewScale = 1;
    options.selectedMark = m_doc->selection();
    ShotCanvas::paintCanvas(painter, *m_doc, size, options);
    if (m_pointer && m_pointer->input().cropRect())
        paintCropFrame(painter, *m_pointer->input().cropRect());
}

QImage ShotCanvasItem::drawn(QSizeF size)
{
    QImage image = clearImageFor(*this, size);
    if (image.isNull())
        return image;
    QPainter painter(&image);
    // A painter opened on an image starts without these hints, unlike the one the item is given.
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    paintLive(painter, size);
    return image;
}

void ShotCanvasItem::setResizing(bool resizing)
{
    if (m_resizing == resizing)
        return;
    m_resizing = resizing;
    // Dropped at both ends: a new resize must start from the present content, and at rest the
    // picture is no longer needed.
    m_stretched = QImage();
    emit resizingChanged();
    update();
}

void ShotCanvasItem::clearCorners(QPainter& painter, QSizeF size)
{
    // Clearing the four corners costs a few pixels; clipping the whole paint to the rounded
    // outline would cost every one.
    QPainterPath corners;
    // The two shapes overlap everywhere but in the corners, and odd-even filling keeps only what
    // is covered once. DestinationOut with opaque black then makes those pixels clear.
    corners.setFillRule(Qt::OddEvenFill);
    corners.addRect(QRectF(QPointF(), size));
    // The radius is held to half the shorter side, so a canvas 8 points high gets 4.
    const double r = std::min(cornerRadius, std::min(size.width(), size.height()) / 2);
    corners.addRoundedRect(QRectF(QPointF(), size), r, r);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    painter.fillPath(corners, Qt::black);
    painter.restore();
}

void ShotCanvasItem::paintCropFrame(QPainter& painter, const QRectF& crop)
{
    const QRectF shot = m_pointer->shotRect();
    // The crop is in fractions of the shot: x 0.25 and width 0.5, on a shot 400 wide starting at
    // 100, give a frame from 200, 200 wide.
    const QRectF r(shot.x() + crop.x() * shot.width(), shot.y() + crop.y() * shot.height(), crop.width() * shot.width(),
                   crop.height() * shot.height());
    QPainterPath veil;
    veil.setFillRule(Qt::OddEvenFill);
    veil.addRect(shot);
    veil.addRect(r);
    painter.fillPath(veil, QColor(0, 0, 0, 128));
    QPen pen(Qt::white, std::max(shot.width() / 600, 1.0), Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    // Dash lengths count in pen widths, so the division keeps them at 6 and 4 points: a shot 1200
    // wide has a pen of 2 and a pattern of 3 and 2.
    pen.setDashPattern({6 / pen.widthF(), 4 / pen.widthF()});
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(r);
}

void ShotCanvasItem::mousePressEvent(QMouseEvent* event)
{
    if (!m_pointer || !m_doc || m_doc->image().isNull()) {
        // An ignored press passes to the items beneath, and this item then gets no move or release
        // for it.
        event->ignore();
        return;
    }
    forceActiveFocus(Qt::MouseFocusReason);
    m_pointer->setSize(QSizeF(width(), height()));
    m_pointer->press(event->position(), event->modifiers() & Qt::ShiftModifier);
    update();
}

void ShotCanvasItem::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pointer)
        return;
    m_pointer->move(event->position(), event->modifiers() & Qt::ShiftModifier);
    update();
}

void ShotCanvasItem::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_pointer)
        return;
    m_pointer->release(event->position());
    update();
}

void ShotCanvasItem::hoverEnterEvent(QHoverEvent*) { setHovered(true); }

void ShotCanvasItem::hoverLeaveEvent(QHoverEvent*) { setHovered(false); }

void ShotCanvasItem::setHovered(bool hovered)
{
    if (m_hovered == hovered)
        return;
    m_hovered = hovered;
    emit hoveredChanged();
    update();
}

void ShotCanvasItem::geometryChange(const QRectF& now, const QRectF& before)
{
    QQuickPaintedItem::geometryChange(now, before);
    // A move without a change of size keeps the still.
    if (now.size() != before.size())
        changed();
}
