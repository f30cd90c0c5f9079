#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <optional>

// One plan limit: its name, the share used in percent as the source gives it (never clamped:
// a source may report more than 100) and, when known, when the window starts afresh.
struct LimitWindow {
    Q_GADGET
    Q_PROPERTY(QString label MEMBER label CONSTANT)
    Q_PROPERTY(double usedPercent MEMBER usedPercent CONSTANT)
    // A date, or null when the source names none.
    Q_PROPERTY(QVariant resetsAt READ resetsAtValue CONSTANT)

public:
    QString label;
    double usedPercent = 0;
    std::optional<QDateTime> resetsAt;

    bool operator==(const LimitWindow&) const = default;

    QVariant resetsAtValue() const;
};

// An absent value as the views read it: null, so that a binding can test it for truth.
template <typename T>
QVariant nullable(const std::optional<T>& value)
{
    return value ? QVariant::fromValue(*value) : QVariant::fromValue(nullptr);
}
