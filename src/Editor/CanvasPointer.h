#pragma once

#include "Editor/AnnotationInput.h"

#include <QPointF>
#include <QSizeF>
#include <QUuid>

#include <optional>

class ShotDocument;

// The pointer over the editor's live (flat) canvas shown at a size: a press on a headline with
// the select tool drags the headline once it has moved 10 points; every other press over the shot
// goes to the annotation input, in the shot's own points. A press in the margin does nothing.
class CanvasPointer {
public:
    static constexpr double headlineDragDistance = 10;

    explicit CanvasPointer(ShotDocument& doc);

    void setSize(QSizeF canvas) { m_canvas = canvas; }

    void press(QPointF pos, bool shift);
    void move(QPointF pos, bool shift);
    void release(QPointF pos);

    const AnnotationInput& input() const { return m_input; }
    // Where the shot lies on the shown canvas.
    QRectF shotRect() const;

private:
    struct Headline {
        QUuid id;
        QPointF pressed;
        std::optional<QPointF> start; // the headline's centre when the drag began
    };

    void dragHeadline(QPointF pos);

    ShotDocument& m_doc;
    AnnotationInput m_input;
    QSizeF m_canvas;
    std::optional<Headline> m_headline;
    std::optional<QPointF> m_start; // of a drag on the shot, in its points
    QPointF m_origin; // the shot's top left on the canvas for this drag
};
