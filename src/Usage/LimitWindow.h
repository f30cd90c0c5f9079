#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

// One plan limit: its name, the share used in percent as the source gives it (never clamped:
// a source may report more than 100) and, when known, when the window starts afresh.
struct LimitWindow {
    QString label;
    double usedPercent = 0;
    std::optional<QDateTime> resetsAt;

    bool operator==(const LimitWindow&) const = default;

    // As the views read it: label, usedPercent, resetsAt (a date, or null).
    QVariantMap toVariantMap() const;
};

QVariantList toVariantList(const QList<LimitWindow>& windows);
