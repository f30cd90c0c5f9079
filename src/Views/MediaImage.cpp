/*
 * Shows a store's artwork or player icon as a single scene graph texture. Store signals and the
 * icon switch go through reload(), which takes the image only if it differs; a new image, radius
 * or size sets m_dirty and calls update(). updatePaintNode then composes the picture at the
 * window's pixel density and uploads it, so frames with nothing changed reuse the texture.
 */
#include "Views/MediaImage.h"

#include "Support/ModelHelpers.h"

#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <QSGImageNode>

MediaImage::MediaImage(QQuickItem* parent)
    : QQuickItem(parent)
{
    // Without this flag the scene graph does not call updatePaintNode.
    setFlag(ItemHasContents);
}

void MediaImage::setStore(MediaStore* store)
{
    if (!ModelHelpers::relink(this, m_store, store))
        return;
    if (m_store) {
        connect(m_store, &MediaStore::artworkChanged, this, &MediaImage::reload);
        connect(m_store, &MediaStore::playerChanged, this, &MediaImage::reload);
    }
    emit storeChanged();
    reload();
}

void MediaImage::setIcon(bool icon)
{
    if (icon == m_icon)
        return;
    m_icon = icon;
    emit iconChanged();
    reload();
}

void MediaImage::setRadius(qreal radius)
{
    if (qFuzzyCompare(radius, m_radius))
        return;
    m_radius = radius;
    emit radiusChanged();
    m_dirty = true;
    update();
}

void MediaImage::reload()
{
    const QImage image = !m_store ? QImage() : m_icon ? m_store->playerIcon()
                                                      : m_store->artworkImage();
    // Equal keys mean the same shared pixels, so a signal that brought no new picture costs no
    // upload.
    if (image.cacheKey() == m_image.cacheKey())
        return;
    const bool wasEmpty = m_image.isNull();
    m_image = image;
    m_dirty = true;
    update();
    if (wasEmpty != m_image.isNull() || !m_image.isNull())
        emit imageChanged();
}

void MediaImage::geometryChange(const QRectF& now, const QRectF& before)
{
    QQuickItem::geometryChange(now, before);
    if (now.size() != before.size()) {
        m_dirty = true;
        update();
    }
}

QImage MediaImage::composed(QSize pixels) const
{
    QImage out(pixels, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF target(QPointF(0, 0), QSizeF(pixels));
    if (m_radius > 0) {
        // The radius is in item points and the target in pixels: 6 on an item 40 wide, composed at
        // 80 pixels, becomes 12.
        const qreal r = m_radius * pixels.width() / std::max(1.0, width());
        QPainterPath clip;
        clip.addRoundedRect(target, r, r);
        painter.setClipPath(clip);
    }
    // The largest piece of the image with the item's proportions, about its centre.
    const QSizeF source = target.size().scaled(QSizeF(m_image.size()), Qt::KeepAspectRatio);
    // For a square item, a 200 by 100 image gives its 100 by 100 piece starting at x = 50.
    painter.drawImage(target, m_image,
                      QRectF((m_image.width() - source.width()) / 2, (m_image.height() - source.height()) / 2,
                             source.width(), source.height()));
    return out;
}

QSGNode* MediaImage::updatePaintNode(QSGNode* old, UpdatePaintNodeData*)
{
    auto* node = static_cast<QSGImageNode*>(old);
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1;
    const QSize pixels(qRound(width() * dpr), qRound(height() * dpr));
    if (m_image.isNull() || pixels.isEmpty() || !window()) {
        delete node;
        return nullptr;
    }
    if (!node) {
        node = window()->createImageNode();
        // The node deletes its old texture when given a new one; otherwise each recomposing would
        // leak one.
        node->setOwnsTexture(true);
        // A new node has no texture, even if the flag was cleared for an earlier node.
        m_dirty = true;
    }
    if (m_dirty) {
        node->setTexture(window()->createTextureFromImage(composed(pixels)));
        m_dirty = false;
    }
    node->setRect(boundingRect());
    node->setFiltering(QSGTexture::Linear);
    return node;
}
