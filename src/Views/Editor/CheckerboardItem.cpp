/*
 * Lays grey cells over a translucent white ground; the cells come from a static function that
 * needs no item, so the pattern can be had without painting.
 */
#include "CheckerboardItem.h"

#include <QPainter>

CheckerboardItem::CheckerboardItem(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
}

QList<QRectF> CheckerboardItem::cells(QSizeF size)
{
    QList<QRectF> out;
    // A 25 by 10 frame fills columns 0 and 2; the latter runs on to x = 30.
    for (int r = 0; r * cell < size.height(); ++r)
        for (int c = 0; c * cell < size.width(); ++c)
            if ((r + c) % 2 == 0)
                out << QRectF(c * cell, r * cell, cell, cell);
    return out;
}

void CheckerboardItem::paint(QPainter* painter)
{
    const QSizeF size(width(), height());
    painter->fillRect(QRectF(QPointF(), size), QColor::fromRgbF(1, 1, 1, 0.9f));
    painter->setClipRect(QRectF(QPointF(), size));
    const QColor grey = QColor::fromRgbF(0.56f, 0.56f, 0.58f, 0.25f);
    for (const QRectF& r : cells(size))
        painter->fillRect(r, grey);
}
