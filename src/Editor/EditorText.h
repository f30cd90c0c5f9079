#pragma once

#include "Editor/ShotTypes.h"

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>

class QPainter;

// Every canvas text is set in the one bundled family, so an export looks the same on every
// machine. Sizes are in canvas points at any painter scale.
namespace EditorText {

// Registers the bundled faces once; needs a GUI application.
void ensureFonts();
QString family();
QFont font(double size, Shot::Weight weight);

// The natural size of one or more lines.
QSizeF measure(const QString& text, double size, Shot::Weight weight);
// The lines as a path whose box's top-left corner is `topLeft`, each centred in the widest or,
// with `leading`, starting at the box's left edge.
QPainterPath path(const QString& text, double size, Shot::Weight weight, QPointF topLeft, bool leading = false);

// A blurred copy of `shape` under what follows: `radius` in canvas points, drawn at a
// resolution the blur doesn't need more of.
void softShadow(QPainter& painter, const QPainterPath& shape, const QColor& color, double radius, QPointF offset);

} // namespace EditorText
