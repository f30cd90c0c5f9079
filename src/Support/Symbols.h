#pragma once

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUrl>

// The symbol names that widgets, pushes and our own views use, each mapped to an icon bundled
// into the resources at build time (so a render doesn't change with the desktop's theme).
// A name outside the table draws as a generic glyph; the command-line checks refuse it.
namespace Symbols {

bool isKnown(const QString& name);

// Every known name, sorted.
QStringList names();

// The bundled icon of a name (the generic glyph for an unknown one): ":/symbols/…svg".
QString iconPath(const QString& name);
QUrl url(const QString& name); // "qrc:/symbols/…svg", for views

// The icon drawn into a transparent image of `size`, every painted pixel in `color` (the bundled
// icons are single-colour shapes; their opacity is kept).
QImage render(const QString& name, const QSize& size, const QColor& color);

} // namespace Symbols
