/*
 * Lays a NotchShape over a rectangle at the origin and returns its path.
 */
#include "Notch/NotchGeometry.h"

#include "Notch/NotchShape.h"

QString NotchGeometry::outline(double width, double height, double topRadius, double bottomRadius) const
{
    return NotchShape{topRadius, bottomRadius}.svgPath(QRectF(0, 0, width, height));
}
