#include "CanvasShadowItem.h"

#include "Editor/EditorText.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

CanvasShadowItem::CanvasShadowItem(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    connect(this, &CanvasShadowItem::styleChanged, this, [this] { update(); });
}

void CanvasShadowItem::paint(QPainter* painter)
{
    const QRectF shape = QRectF(0, 0, width(), height()).adjusted(m_spread, m_spread, -m_spread, -m_spread);
    if (shape.isEmpty())
        return;
    QPainterPath outline;
    const double r = std::min(m_cornerRadius, std::min(shape.width(), shape.height()) / 2);
    outline.addRoundedRect(shape, r, r);
    painter->setRenderHint(QPainter::Antialiasing);
    EditorText::softShadow(*painter, outline, m_color, m_blur, QPointF(0, m_drop));
}
