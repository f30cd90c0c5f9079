#pragma once

#include "Widgets/MediaStore.h"

#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// The now-playing store's artwork (or its player's icon), drawn to fill the item with its centre
// kept and its corners rounded, in the image itself so software renders show the same.
class MediaImage : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(MediaStore* store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(bool icon READ icon WRITE setIcon NOTIFY iconChanged) // the player's icon, not the artwork
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
    Q_PROPERTY(bool empty READ empty NOTIFY imageChanged)

public:
    explicit MediaImage(QQuickItem* parent = nullptr);

    MediaStore* store() const { return m_store; }
    void setStore(MediaStore* store);
    bool icon() const { return m_icon; }
    void setIcon(bool icon);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    bool empty() const { return m_image.isNull(); }

signals:
    void storeChanged();
    void iconChanged();
    void radiusChanged();
    void imageChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override;
    void geometryChange(const QRectF& now, const QRectF& before) override;

private:
    void reload();
    QImage composed(QSize pixels) const;

    QPointer<MediaStore> m_store;
    bool m_icon = false;
    qreal m_radius = 0;
    QImage m_image;
    bool m_dirty = true;
};
