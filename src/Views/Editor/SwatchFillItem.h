#pragma once

#include "Editor/ShotDocument.h"

#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// The fill of one background swatch: a gradient drawn corner to corner, the shot blurred
// (plain grey without one), or the chosen background picture.
class SwatchFillItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ShotDocument* document READ document WRITE setDocument NOTIFY documentChanged)
    Q_PROPERTY(int swatch READ swatch WRITE setSwatch NOTIFY swatchChanged)

public:
    explicit SwatchFillItem(QQuickItem* parent = nullptr);

    ShotDocument* document() const { return m_doc; }
    void setDocument(ShotDocument* doc);
    int swatch() const { return m_swatch; }
    void setSwatch(int swatch);

    void paint(QPainter* painter) override;

signals:
    void documentChanged();
    void swatchChanged();

private:
    QPointer<ShotDocument> m_doc;
    int m_swatch = 0;
};
