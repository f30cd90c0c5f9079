#include "Support/SharedTick.h"

#include <QCoreApplication>

#include <algorithm>

SharedTick& SharedTick::shared()
{
    static QPointer<SharedTick> tick;
    if (!tick)
        tick = new SharedTick(QCoreApplication::instance());
    return *tick;
}

SharedTick::SharedTick(QObject* parent)
    : QObject(parent)
{
    // Coarse: the few milliseconds it may move by let the system merge it with other wake-ups.
    m_timer.setTimerType(Qt::CoarseTimer);
    m_timer.setInterval(BeatMs);
    connect(&m_timer, &QTimer::timeout, this, &SharedTick::beat);
}

void SharedTick::add(TickRide* ride)
{
    if (m_rides.contains(ride))
        return;
    m_rides.append(ride);
    if (!m_timer.isActive())
        m_timer.start();
}

void SharedTick::remove(TickRide* ride)
{
    m_rides.removeOne(ride);
    if (m_rides.isEmpty())
        m_timer.stop();
}

void SharedTick::beat()
{
    // A check may start, stop or end rides (its own among them): each is looked up before it runs.
    const QList<TickRide*> due = m_rides;
    for (TickRide* ride : due) {
        if (!m_rides.contains(ride) || ++ride->m_count < ride->m_beats)
            continue;
        ride->m_count = 0;
        ride->m_check();
    }
}

TickRide::TickRide(std::function<void()> check, int beats)
    : m_check(std::move(check))
    , m_beats(std::max(1, beats))
{
}

TickRide::~TickRide() { stop(); }

void TickRide::start()
{
    if (m_tick)
        return;
    m_count = 0;
    m_tick = &SharedTick::shared();
    m_tick->add(this);
}

void TickRide::stop()
{
    if (m_tick)
        m_tick->remove(this);
    m_tick = nullptr;
}
