#pragma once

#include "Editor/Annotation.h"

#include <QColor>
#include <QRectF>
#include <QSizeF>
#include <QUuid>

class QPainter;
class ShotDocument;

// The cropped shot with its marks, drawn layer by layer into (0, 0, size): the shot, blur and
// pixelate regions, spotlight veils, strokes, labels, then the selection outline. Layers, not
// list order, decide what lies over what; the draft is drawn last in its layer.
namespace AnnotatedShot {

void paint(QPainter& painter, ShotDocument& doc, QSizeF size, const QUuid& selected = {});

// Black or white, whichever reads better on `color`.
QColor contrast(const QColor& color);

// The outline of a mark when it is selected, in points of a shot shown at `size`.
QRectF selectionRect(const Annotation& mark, QSizeF size);

QColor accent();

} // namespace AnnotatedShot
