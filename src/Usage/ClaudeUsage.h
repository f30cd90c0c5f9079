#pragma once

#include "Usage/LimitWindow.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

// Claude Code's token figures from its transcripts, and its plan limits from the last fetch.
struct ClaudeUsage {
    bool found = false; // a projects folder exists and a record of the last 8 days is known
    qint64 blockTokens = 0; // tokens of the active 5-hour block, 0 without one
    std::optional<QDateTime> blockEnds;
    qint64 todayTokens = 0;
    qint64 todayMessages = 0;
    qint64 weekTokens = 0;
    std::optional<QString> topModel; // today's model with the most tokens, without "claude-"
    QList<LimitWindow> limits;
    std::optional<QString> limitsError;
    std::optional<QDateTime> limitsUpdated;

    bool operator==(const ClaudeUsage&) const = default;

    QVariantMap toVariantMap() const;
};
