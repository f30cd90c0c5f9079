#pragma once

#include "Notch/LiveActivity.h"

#include <QObject>

// The closed notch's live activity for the views: the choice over the latest inputs, published as
// `current` while `hasCurrent` (a blank activity when none). Whoever owns the stores feeds it
// their state.
class LiveActivitySource final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hasCurrent READ hasCurrent NOTIFY currentChanged FINAL)
    Q_PROPERTY(LiveActivity current READ current NOTIFY currentChanged FINAL)
    Q_PROPERTY(QString currentId READ currentId NOTIFY currentChanged FINAL)

public:
    using QObject::QObject;
    void setInputs(const LiveInputs& inputs);
    std::optional<LiveActivity> live() const { return m_live; }
    bool hasCurrent() const { return m_live.has_value(); }
    LiveActivity current() const { return m_live.value_or(LiveActivity{}); }
    QString currentId() const { return m_live ? m_live->id : QString(); }

signals:
    void currentChanged();

private:
    std::optional<LiveActivity> m_live;
};
