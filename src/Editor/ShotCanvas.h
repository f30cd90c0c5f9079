#pragma once

#include <QList>
#include <QPolygonF>
#include <QRectF>
#include <QSizeF>
#include <QTransform>
#include <QUuid>

#include <optional>

class QPainter;
class ShotDocument;

// The one composition of the finished picture: background, the framed shot (title bar, shot
// with marks, corners, border, shadow, tilt) and the headlines. The editor and every export
// draw through `paintCanvas`; every length derives from the canvas size, so a picture looks the
// same at every output size.
namespace ShotCanvas {

struct Options {
    bool interactive = false; // headlines show their selection
    double previewScale = 1; // divides the headline outline's width and dashes
    bool flat = false; // the tilt is not applied
    QUuid selectedMark; // outlined when set
};

// The perspective of the tilt: the camera stands this many of the framed shot's longer sides
// in front of it.
inline constexpr double tiltCameraDistance = 2.0;

struct Geometry {
    QSizeF canvas;
    double unit = 1; // the shorter side ÷ 1000
    double margin = 0; // the padding in points
    double radius = 0; // the shot's corner radius
    double titleBar = 0; // 0 without the window frame
    QRectF framed; // title bar and shot, flat, placed on the canvas
    QRectF shot; // the shot part of `framed`
    std::optional<QTransform> tilt; // maps the flat framed shot onto its tilted quadrilateral
    QPolygonF corners() const; // the framed shot's corners as drawn
};

Geometry geometry(const ShotDocument& doc, QSizeF size, bool flat);

// Where each headline's padded box lies on the canvas, in the order of the document's texts.
QList<QRectF> headlineRects(const ShotDocument& doc, QSizeF size);

void paintCanvas(QPainter& painter, ShotDocument& doc, QSizeF size, const Options& options = {});

} // namespace ShotCanvas
