#pragma once

#include "Support/Status.h"

#include <QDateTime>
#include <QMetaType>
#include <QString>

#include <optional>

// One message pushed to the notch from a script (`brask push`).
struct Push {
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString icon MEMBER icon CONSTANT)
    Q_PROPERTY(QString title READ titleText CONSTANT)
    Q_PROPERTY(QString text MEMBER text CONSTANT)
    Q_PROPERTY(QString status READ statusText CONSTANT)

public:
    QString id;
    QString icon;
    std::optional<QString> title;
    QString text;
    std::optional<Status> status;
    std::optional<QDateTime> expires; // none: never
    QDateTime date; // the time of the event that carried it

    QString titleText() const { return title.value_or(QString()); }
    QString statusText() const { return status ? StatusTone::raw(*status) : QString(); }

    bool operator==(const Push&) const = default;
};

Q_DECLARE_METATYPE(Push)
