#pragma once

#include "Usage/LimitWindow.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// Codex's token figures and its newest rate-limit snapshot, both from its session logs.
// The views read it as a value: an absent date is null, an absent text empty, and the counts are
// plain numbers, as QML has no 64-bit integer.
struct CodexUsage {
    Q_GADGET
    Q_PROPERTY(bool found MEMBER found CONSTANT)
    Q_PROPERTY(QList<LimitWindow> limits MEMBER limits CONSTANT)
    Q_PROPERTY(QVariant limitsUpdated READ limitsUpdatedValue CONSTANT)
    Q_PROPERTY(double todayTokens READ todayTokensCount CONSTANT)
    Q_PROPERTY(double weekTokens READ weekTokensCount CONSTANT)
    Q_PROPERTY(QString plan READ planText CONSTANT)

public:
    bool found = false; // records or a rate-limit snapshot are known
    QList<LimitWindow> limits; // "primary" before "secondary"
    std::optional<QDateTime> limitsUpdated; // the log time of the snapshot
    qint64 todayTokens = 0;
    qint64 weekTokens = 0;
    std::optional<QString> plan;

    bool operator==(const CodexUsage&) const = default;

    QVariant limitsUpdatedValue() const { return nullable(limitsUpdated); }
    QString planText() const { return plan.value_or(QString()); }
    double todayTokensCount() const { return double(todayTokens); }
    double weekTokensCount() const { return double(weekTokens); }
};
