#pragma once

#include <QObject>
#include <QString>

// The notch outline for the views (registered as the QML singleton NotchGeometry).
class NotchGeometry final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    Q_INVOKABLE QString outline(double width, double height, double topRadius, double bottomRadius) const;
};
