/*
 * Paints a soft shadow around a rounded rectangle inset from the item's edges. Each full paint
 * keeps its picture, and while a resize runs that picture is stretched instead of blurring anew.
 */
#include "CanvasShadowItem.h"

#include "Editor/EditorText.h"
#include "ItemImage.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

CanvasShadowItem::CanvasShadowItem(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    connect(this, &CanvasShadowItem::styleChanged, this, [this] { update(); });
}

void CanvasShadowItem::setResizing(bool resizing)
{
    if (m_resizing == resizing)
        return;
    m_resizing = resizing;
    emit resizingChanged();
    update();
}

void CanvasShadowItem::paint(QPainter* painter)
{
    const QRectF whole(0, 0, width(), height());
    // Without a kept picture, even a resize paints in full once.
    if (m_resizing && !m_drawn.isNull()) {
        painter->drawImage(whole, m_drawn);
        return;
    }
    // The inset leaves the blur room inside the item.
    const QRectF shape = whole.adjusted(m_spread, m_spread, -m_spread, -m_spread);
    if (shape.isEmpty())
        return;
    QImage image = clearImageFor(*this, whole.size());
    if (image.isNull())
        return;
    QPainter p(&image);
    QPainterPath outline;
    // Limits the radius to half the shorter side: a radius of 20 on a 100×30 shape becomes 15.
    const double r = std::min(m_cornerRadius, std::min(shape.width(), shape.height()) / 2);
    outline.addRoundedRect(shape, r, r);
    p.setRenderHint(QPainter::Antialiasing);
    EditorText::softShadow(p, outline, m_color, m_blur, QPointF(0, m_drop));
    p.end();
    painter->drawImage(QPointF(), image);
    m_drawn = std::move(image);
}
