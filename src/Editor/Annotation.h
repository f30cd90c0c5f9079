#pragma once

#include "Editor/ShotTypes.h"

#include <QColor>
#include <QList>
#include <QMetaType>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

// One mark over the cropped shot. Positions are fractions of the cropped shot (x of its width,
// y of its height, origin top left), widths and font sizes thousandths of its width, so a mark
// looks the same at every display and export size.
struct Annotation {
    Q_GADGET
    Q_PROPERTY(QUuid id MEMBER id)
    Q_PROPERTY(QString kindRaw READ kindRaw)
    Q_PROPERTY(QList<QPointF> points MEMBER points)
    Q_PROPERTY(QColor color MEMBER color)
    Q_PROPERTY(double width MEMBER width)
    Q_PROPERTY(bool filled MEMBER filled)
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(int number MEMBER number)
    Q_PROPERTY(double fontSize MEMBER fontSize)

public:
    // A mark's kind is the tool that draws it; every tool but select and crop draws one. Its
    // saved name is the tool's.
    static QString raw(Shot::Tool kind) { return Shot::raw(kind); }
    static std::optional<Shot::Tool> kindFromRaw(const QString& raw);
    static const QList<Shot::Tool>& allKinds();

    QUuid id = QUuid::createUuid();
    Shot::Tool kind = Shot::Tool::arrow;
    QList<QPointF> points;
    QColor color = QColor::fromRgbF(1, 0.27f, 0.27f);
    double width = 5;
    bool filled = false;
    QString text;
    int number = 1;
    double fontSize = 28;

    QString kindRaw() const { return raw(kind); }

    // A label's lines (split at every line break) and the characters a reader counts on its
    // longest one: an emoji or a letter with its accents is one, whatever its UTF-16 length.
    static QStringList lines(const QString& text);
    static qsizetype longestLine(const QString& text);

    // The bounding box of all points in shot fractions; the zero rectangle without points.
    QRectF rect() const;
    // Whether a point in shot fractions touches the mark; `aspect` is the shown shot's W ÷ H.
    bool hit(QPointF p, double aspect) const;
    Annotation moved(QSizeF by) const;

    bool operator==(const Annotation&) const = default;
};

Q_DECLARE_METATYPE(Annotation)
