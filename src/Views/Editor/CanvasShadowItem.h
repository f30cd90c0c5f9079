#pragma once

#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// The soft shadow under the editor's canvas: a rounded rectangle inset by `spread` on every
// side, blurred by `blur` points and moved down by `drop`. Painted, so it shows on every scene
// graph, the software one of off-screen renders included.
class CanvasShadowItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double cornerRadius MEMBER m_cornerRadius NOTIFY styleChanged)
    Q_PROPERTY(double blur MEMBER m_blur NOTIFY styleChanged)
    Q_PROPERTY(double drop MEMBER m_drop NOTIFY styleChanged)
    Q_PROPERTY(double spread MEMBER m_spread NOTIFY styleChanged)
    Q_PROPERTY(QColor color MEMBER m_color NOTIFY styleChanged)
    // While the canvas springs to a new size: each frame stretches the last blur, as blurring
    // afresh at every size on the way would hold up the UI thread. Blurred again at rest.
    Q_PROPERTY(bool resizing READ resizing WRITE setResizing NOTIFY resizingChanged)

public:
    explicit CanvasShadowItem(QQuickItem* parent = nullptr);

    bool resizing() const { return m_resizing; }
    void setResizing(bool resizing);

    void paint(QPainter* painter) override;

signals:
    void styleChanged();
    void resizingChanged();

private:
    double m_cornerRadius = 6;
    double m_blur = 16;
    double m_drop = 6;
    double m_spread = 30;
    QColor m_color = QColor::fromRgbF(0, 0, 0, 0.25f);
    bool m_resizing = false;
    QImage m_drawn; // the last blur, at the size it was made for
};
