#pragma once

#include "Usage/LimitWindow.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

// Codex's token figures and its newest rate-limit snapshot, both from its session logs.
struct CodexUsage {
    bool found = false; // records or a rate-limit snapshot are known
    QList<LimitWindow> limits; // "primary" before "secondary"
    std::optional<QDateTime> limitsUpdated; // the log time of the snapshot
    qint64 todayTokens = 0;
    qint64 weekTokens = 0;
    std::optional<QString> plan;

    bool operator==(const CodexUsage&) const = default;

    QVariantMap toVariantMap() const;
};
