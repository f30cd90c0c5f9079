#include "Notch/LiveActivitySource.h"

#include "Support/HeapTrim.h"

void LiveActivitySource::setInputs(const LiveInputs& inputs)
{
    auto live = LiveActivities::choose(inputs);
    if (live == m_live)
        return;
    const bool ended = m_live && !live;
    m_live = std::move(live);
    emit currentChanged();
    // The view of the last activity goes with it; once activities have been quiet a while, the
    // pages that what they showed left free go back to the system.
    if (ended)
        HeapTrim::soon();
}
