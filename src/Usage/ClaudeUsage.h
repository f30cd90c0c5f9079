#pragma once

#include "Usage/LimitWindow.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// Claude Code's token figures from its transcripts, and its plan limits from the last fetch.
// The views read it as a value: an absent date is null, an absent text empty, and the counts are
// plain numbers, as QML has no 64-bit integer.
struct ClaudeUsage {
    Q_GADGET
    Q_PROPERTY(bool found MEMBER found CONSTANT)
    Q_PROPERTY(double blockTokens READ blockTokensCount CONSTANT)
    Q_PROPERTY(QVariant blockEnds READ blockEndsValue CONSTANT)
    Q_PROPERTY(double todayTokens READ todayTokensCount CONSTANT)
    Q_PROPERTY(double todayMessages READ todayMessagesCount CONSTANT)
    Q_PROPERTY(double weekTokens READ weekTokensCount CONSTANT)
    Q_PROPERTY(QString topModel READ topModelText CONSTANT)
    Q_PROPERTY(QList<LimitWindow> limits MEMBER limits CONSTANT)
    Q_PROPERTY(QString limitsError READ limitsErrorText CONSTANT)
    Q_PROPERTY(QVariant limitsUpdated READ limitsUpdatedValue CONSTANT)

public:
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

    QVariant blockEndsValue() const { return nullable(blockEnds); }
    QString topModelText() const { return topModel.value_or(QString()); }
    QString limitsErrorText() const { return limitsError.value_or(QString()); }
    QVariant limitsUpdatedValue() const { return nullable(limitsUpdated); }
    double blockTokensCount() const { return double(blockTokens); }
    double todayTokensCount() const { return double(todayTokens); }
    double todayMessagesCount() const { return double(todayMessages); }
    double weekTokensCount() const { return double(weekTokens); }
};
