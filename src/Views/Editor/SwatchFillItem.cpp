/*
 * Fills the item by swatch number: 0 to 9 are gradients that need no document, while two named
 * numbers draw from the document's shot or background. Setters and the document's signals only ask
 * for a repaint; paint reads everything afresh and keeps nothing between frames.
 */
#include "SwatchFillItem.h"

#include "Editor/EditorControls.h"

#include <QLinearGradient>
#include <QPainter>

namespace {

// The picture scaled with its proportions kept to fill `size`, centred.
QRectF filling(QSizeF picture, QSizeF size)
{
    // A 300 by 100 picture on a 40 by 40 swatch becomes 120 by 40 at x = -40, so its middle third
    // shows.
    const QSizeF s = picture.scaled(size, Qt::KeepAspectRatioByExpanding);
    return QRectF(QPointF((size.width() - s.width()) / 2, (size.height() - s.height()) / 2), s);
}

} // namespace

SwatchFillItem::SwatchFillItem(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
}

void SwatchFillItem::setDocument(ShotDocument* doc)
{
    if (m_doc == doc)
        return;
    if (m_doc)
        disconnect(m_doc, nullptr, this, nullptr);
    m_doc = doc;
    if (doc) {
        connect(doc, &ShotDocument::imageChanged, this, [this] { update(); });
        connect(doc, &ShotDocument::cropChanged, this, [this] { update(); });
        connect(doc, &ShotDocument::backgroundChanged, this, [this] { update(); });
    }
    update();
    emit documentChanged();
}

void SwatchFillItem::setSwatch(int swatch)
{
    if (m_swatch == swatch)
        return;
    m_swatch = swatch;
    update();
    emit swatchChanged();
}

void SwatchFillItem::paint(QPainter* painter)
{
    const QSizeF size(width(), height());
    const QRectF all(QPointF(), size);
    if (m_swatch >= 0 && m_swatch < 10) {
        const QList<QColor> colors = Shot::gradient(m_swatch);
        QLinearGradient g(all.topLeft(), all.bottomRight());
        // The stops are spread evenly, three colours falling at 0, 0.5 and 1; a single colour goes
        // at 0, which avoids dividing by zero.
        for (qsizetype i = 0; i < colors.size(); ++i)
            g.setColorAt(colors.size() > 1 ? double(i) / double(colors.size() - 1) : 0, colors[i]);
        painter->fillRect(all, g);
        return;
    }
    if (!m_doc)
        return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_swatch == EditorControls::blurredSwatch) {
        const QImage& shot = m_doc->display();
        if (shot.isNull()) {
            painter->fillRect(all, QColor(128, 128, 128));
            return;
        }
        // Blurred at swatch size from the cached cropped picture: shrunk hard, then drawn smooth.
        const QRectF r = filling(shot.size(), size);
        // A fill of 60 by 36 shrinks to 10 by 6 pixels, and stretching it back gives the blur. The
        // minimum of 1 keeps a tiny swatch from producing an empty image.
        const QImage tiny = shot.scaled(QSize(std::max(1, int(r.width() / 6)), std::max(1, int(r.height() / 6))),
                                        Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        painter->drawImage(r, tiny);
        return;
    }
    if (m_swatch == EditorControls::imageSwatch) {
        const Shot::Background& b = m_doc->background();
        // Without a chosen picture nothing is painted and the swatch stays clear.
        if (b.kind == Shot::Background::Kind::image && b.image && !b.image->isNull())
            painter->drawImage(filling(b.image->size(), size), *b.image);
    }
}
