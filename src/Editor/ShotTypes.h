#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QMetaType>
#include <QSizeF>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>

// The value types of the shot document and its fixed catalogues.
namespace Shot {
Q_NAMESPACE

enum class Tool { select,
                  arrow,
                  line,
                  rect,
                  ellipse,
                  pen,
                  highlighter,
                  text,
                  step,
                  blur,
                  pixelate,
                  spotlight,
                  crop };
Q_ENUM_NS(Tool)

enum class Format { png,
                    jpeg };
Q_ENUM_NS(Format)

enum class Placement { center,
                       top,
                       bleed };
Q_ENUM_NS(Placement)

enum class Weight { regular,
                    semibold,
                    bold,
                    heavy };
Q_ENUM_NS(Weight)

struct ToolInfo {
    Tool tool;
    const char* raw;
    const char* name;
    const char* symbol;
    char key;
};
const QList<ToolInfo>& tools();
QString raw(Tool tool);
std::optional<Tool> toolFromRaw(const QString& raw);

QString raw(Format format); // "PNG", "JPEG"
QString raw(Placement placement); // "Centre", "Top", "Bleed": also the saved form
std::optional<Placement> placementFromRaw(const QString& raw);
QString raw(Weight weight);
std::optional<Weight> weightFromRaw(const QString& raw);

// What fills the canvas behind the shot. A picture background equals only itself (the same
// picture object), never another with the same pixels.
struct Background {
    Q_GADGET
    Q_PROPERTY(Kind kind MEMBER kind)
    Q_PROPERTY(int gradient MEMBER gradient)
    Q_PROPERTY(QColor color MEMBER color)
public:
    enum class Kind { gradient,
                      solid,
                      image,
                      blurred,
                      none };
    Q_ENUM(Kind)

    Kind kind = Kind::gradient;
    int gradient = 0;
    QColor color;
    std::shared_ptr<const QImage> image;

    static Background makeGradient(int n) { return {Kind::gradient, n, {}, {}}; }
    static Background makeSolid(const QColor& c) { return {Kind::solid, 0, c, {}}; }
    static Background makeImage(std::shared_ptr<const QImage> picture) { return {Kind::image, 0, {}, std::move(picture)}; }
    static Background makeBlurred() { return {Kind::blurred, 0, {}, {}}; }
    static Background makeNone() { return {Kind::none, 0, {}, {}}; }

    bool operator==(const Background& o) const;
};

// A headline: its centre in fractions of the canvas, its size in thousandths of the canvas'
// shorter side.
struct TextLayer {
    Q_GADGET
    Q_PROPERTY(QUuid id MEMBER id)
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(double x MEMBER x)
    Q_PROPERTY(double y MEMBER y)
    Q_PROPERTY(double size MEMBER size)
    Q_PROPERTY(QColor color MEMBER color)
    Q_PROPERTY(Shot::Weight weight MEMBER weight)
public:
    QUuid id = QUuid::createUuid();
    QString text;
    double x = 0.5;
    double y = 0.08;
    double size = 56;
    QColor color = Qt::white;
    Weight weight = Weight::bold;
    bool operator==(const TextLayer&) const = default;
};

struct Preset {
    QString id;
    QString name;
    std::optional<QSizeF> size;
    bool operator==(const Preset&) const = default;
};

const QList<Preset>& presets();
// Ten gradients, each a list of colours evenly spaced from the top-left to the bottom-right.
const QList<QList<QColor>>& gradients();
// The gradient a number shows: numbers wrap modulo ten, a negative one shows gradient 0.
const QList<QColor>& gradient(int n);
const QList<QColor>& palette();

} // namespace Shot

Q_DECLARE_METATYPE(Shot::Background)
Q_DECLARE_METATYPE(Shot::TextLayer)
