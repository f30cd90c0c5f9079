#pragma once

#include "Editor/CanvasPointer.h"
#include "Editor/ShotDocument.h"

#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include <memory>

// The editor's canvas at the item's size. With a tilt, and the pointer away and nothing being
// drawn, it shows the still tilted preview; otherwise the flat live canvas, on which the pointer
// draws, selects, moves and crops.
class ShotCanvasItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ShotDocument* document READ document WRITE setDocument NOTIFY documentChanged)
    Q_PROPERTY(bool hovered READ hovered NOTIFY hoveredChanged)
    Q_PROPERTY(bool still READ still NOTIFY stillChanged)
    // While the canvas springs to a new preset's size: each frame shows one drawing stretched, as
    // drawing the whole canvas afresh at every size on the way would hold up the UI thread.
    Q_PROPERTY(bool resizing READ resizing WRITE setResizing NOTIFY resizingChanged)
    Q_PROPERTY(QSizeF restingSize MEMBER m_restingSize NOTIFY restingSizeChanged) // the size it springs to

public:
    // The shown canvas's corners are rounded by this many points.
    static constexpr double cornerRadius = 6;

    explicit ShotCanvasItem(QQuickItem* parent = nullptr);
    ~ShotCanvasItem() override;

    ShotDocument* document() const { return m_doc; }
    void setDocument(ShotDocument* doc);
    bool hovered() const { return m_hovered; }
    bool still() const;
    bool resizing() const { return m_resizing; }
    void setResizing(bool resizing);

    void paint(QPainter* painter) override;

signals:
    void documentChanged();
    void hoveredChanged();
    void stillChanged();
    void resizingChanged();
    void restingSizeChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hoverEnterEvent(QHoverEvent* event) override;
    void hoverLeaveEvent(QHoverEvent* event) override;
    void geometryChange(const QRectF& now, const QRectF& before) override;

private slots:
    void changed();

private:
    bool wantsStill() const;
    void setHovered(bool hovered);
    void paintLive(QPainter& painter, QSizeF size);
    QImage drawn(QSizeF size);
    void paintCropFrame(QPainter& painter, const QRectF& crop);
    static void clearCorners(QPainter& painter, QSizeF size);

    QPointer<ShotDocument> m_doc;
    std::unique_ptr<CanvasPointer> m_pointer;
    bool m_hovered = false;
    bool m_still = false;
    QImage m_preview; // the still, for the size and look it was made at
    bool m_resizing = false;
    QSizeF m_restingSize;
    QImage m_stretched; // the drawing at the resting size, shown while resizing
};
