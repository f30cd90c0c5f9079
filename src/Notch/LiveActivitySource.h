#pragma once

#include "Notch/LiveActivity.h"

#include <QObject>
#include <QVariant>

// The closed notch's live activity for the views: the choice over the latest inputs, published as
// `current` (null when none). Whoever owns the stores feeds it their state.
class LiveActivitySource final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariant current READ current NOTIFY currentChanged)
    Q_PROPERTY(QString currentId READ currentId NOTIFY currentChanged)

public:
    using QObject::QObject;
    void setInputs(const LiveInputs& inputs);
    std::optional<LiveActivity> live() const { return m_live; }
    QVariant current() const { return m_live ? QVariant::fromValue(*m_live) : QVariant(); }
    QString currentId() const { return m_live ? m_live->id : QString(); }

signals:
    void currentChanged();

private:
    std::optional<LiveActivity> m_live;
};
