#pragma once

#include "Editor/Annotation.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QUuid>

#include <optional>

class ShotDocument;

// Turns one press-and-drag over the shown shot into document edits by the current tool:
// selecting and moving marks, drawing them, placing texts and steps, framing the crop. Points
// come in points of the shot as shown (origin top left); marks store fractions of the shot.
class AnnotationInput {
public:
    // A mark whose box is no larger than this on screen, both ways, is a slip and is dropped.
    static constexpr double minimumSize = 4;
    // Pen points closer than this (in shot fractions) to the last kept one are dropped.
    static constexpr double simplifyDistance = 0.002;

    explicit AnnotationInput(ShotDocument& doc);

    void setSize(QSizeF size) { m_size = size; }
    QSizeF size() const { return m_size; }

    // Every move of a drag, the first included (a click is one change and one end).
    void changed(QPointF start, QPointF current, bool shift);
    void ended(QPointF end);

    // The crop being framed, in shot fractions; empty outside a crop drag.
    const std::optional<QRectF>& cropRect() const { return m_crop; }

    static QList<QPointF> simplify(const QList<QPointF>& points);

private:
    struct Moving {
        QUuid id;
        Annotation origin;
    };

    QPointF fraction(QPointF p) const;
    double aspect() const;
    void select(QPointF start, QPointF current);
    void draw(QPointF start, QPointF current, bool shift);
    QPointF constrained(Shot::Tool kind, QPointF s, QPointF c, bool shift) const;
    void finishDraft();
    void place(Shot::Tool kind, QPointF at);

    ShotDocument& m_doc;
    QSizeF m_size{1, 1};
    std::optional<Moving> m_moving;
    std::optional<QRectF> m_crop;
};
