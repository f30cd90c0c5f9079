#include "Notch/LiveActivitySource.h"

void LiveActivitySource::setInputs(const LiveInputs& inputs)
{
    auto live = LiveActivities::choose(inputs);
    if (live == m_live)
        return;
    m_live = std::move(live);
    emit currentChanged();
}
