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

// A stroke being drawn lies between what is under it and what is over it, which don't change
// while it grows: the canvas may keep those two as pictures and draw only the draft between.
enum class Part { whole,
                  under, // the strokes made
                  draft, // the stroke being drawn
                  over, // labels and the selection outline
                  base, // the shot, regions and spotlights
                  marks }; // the strokes made, labels and the selection outline
// Whether the draft is a stroke, which the parts above split the layers around.
bool draftSplits(const ShotDocument& doc);

void paint(QPainter& painter, ShotDocument& doc, QSizeF size, const QUuid& selected = {}, Part part = Part::whole);

// Black or white, whichever reads better on `color`.
QColor contrast(const QColor& color);

// The outline of a mark when it is selected, in points of a shot shown at `size`.
QRectF selectionRect(const Annotation& mark, QSizeF size);

QColor accent();

} // namespace AnnotatedShot
