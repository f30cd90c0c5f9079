#pragma once

#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>

// A clear image of `size` points to paint an item's content into once and draw it again later,
// at the pixel density of the item's window (1 before it has one); null when the size is empty
// or too large to allocate.
inline QImage clearImageFor(const QQuickItem& item, QSizeF size)
{
    const qreal ratio = item.window() ? item.window()->effectiveDevicePixelRatio() : 1;
    QImage image((size * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    return image;
}
