/*
 * Looks a path up in the screenshot store and composes its thumbnail for the box asked for, anew
 * on each request.
 */
#include "Views/Editor/ShotImageProvider.h"

#include "Editor/ScreenshotStore.h"

#include <QPainter>
#include <QPainterPath>
#include <QUrl>

QImage ShotImageProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize)
{
    // Cutting after the first slash comes before decoding, so "7/%2Ftmp%2Fa.png" gives
    // "/tmp/a.png".
    const QString path = QUrl::fromPercentEncoding(id.section(u'/', 1).toUtf8());
    const QImage thumbnail = m_store ? m_store->thumbnailOf(path) : QImage();
    QImage image;
    if (thumbnail.isNull() || requestedSize.isEmpty()) {
        image = thumbnail;
    } else {
        // Fill the box, cropping what overhangs, with the rounded corners cut out of the picture.
        const QSize box = requestedSize;
        // A 200 by 100 thumbnail in a 32 by 32 box scales to 64 by 32 and is drawn from x = -16,
        // losing 16 on each side; the corner radius there is 3 * 32 / 16 = 6.
        const QSize scaled = thumbnail.size().scaled(box, Qt::KeepAspectRatioByExpanding);
        image = QImage(box, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const double r = radius * box.height() / 16.0;
        QPainterPath clip;
        clip.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(box)), r, r);
        painter.setClipPath(clip);
        painter.drawImage(QRectF(QPointF((box.width() - scaled.width()) / 2.0, (box.height() - scaled.height()) / 2.0),
                                 QSizeF(scaled)),
                          thumbnail);
    }
    if (image.isNull()) {
        image = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
    }
    if (size)
        *size = image.size();
    return image;
}
