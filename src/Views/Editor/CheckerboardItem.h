#pragma once

#include <QList>
#include <QQuickPaintedItem>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

// The transparency pattern: 10-point cells from the top left, every other one grey, the last
// row and column cut by the frame.
class CheckerboardItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT

public:
    static constexpr double cell = 10;

    explicit CheckerboardItem(QQuickItem* parent = nullptr);

    // The filled cells of a frame of `size`, unclipped.
    static QList<QRectF> cells(QSizeF size);

    void paint(QPainter* painter) override;
};
