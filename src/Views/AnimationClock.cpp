#include "Views/AnimationClock.h"

#include <QCoreApplication>
#include <QHash>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace {

struct SharedTimer {
    QPointer<QTimer> timer;
    int subscribers = 0;
};

// Main thread only, like every view.
QHash<int, SharedTimer>& sharedTimers()
{
    static QHash<int, SharedTimer> timers;
    return timers;
}

} // namespace

AnimationClock::AnimationClock(QObject* parent)
    : QObject(parent)
{
}

AnimationClock::~AnimationClock() { unsubscribe(); }

void AnimationClock::setInterval(int ms)
{
    ms = std::max(ms, 1);
    if (ms == m_interval)
        return;
    unsubscribe();
    m_interval = ms;
    subscribe();
    emit intervalChanged();
}

void AnimationClock::setRunning(bool running)
{
    if (running == m_running)
        return;
    m_running = running;
    if (running)
        subscribe();
    else
        unsubscribe();
    emit runningChanged();
}

QList<int> AnimationClock::tickingIntervals()
{
    QList<int> out;
    for (auto it = sharedTimers().cbegin(); it != sharedTimers().cend(); ++it)
        if (it->timer && it->timer->isActive())
            out << it.key();
    std::sort(out.begin(), out.end());
    return out;
}

void AnimationClock::classBegin() { m_complete = false; }

void AnimationClock::componentComplete()
{
    m_complete = true;
    subscribe();
}

void AnimationClock::subscribe()
{
    if (!m_running || !m_complete || m_subscription)
        return;
    SharedTimer& shared = sharedTimers()[m_interval];
    if (!shared.timer) {
        // Coarse timers of neighbouring intervals are woken together where their slack allows.
        shared.timer = new QTimer(QCoreApplication::instance());
        shared.timer->setTimerType(Qt::CoarseTimer);
        shared.timer->setInterval(m_interval);
    }
    m_subscription = connect(shared.timer, &QTimer::timeout, this, &AnimationClock::step);
    if (shared.subscribers++ == 0)
        shared.timer->start();
    emit step();
}

void AnimationClock::unsubscribe()
{
    if (!m_subscription)
        return;
    disconnect(m_subscription);
    m_subscription = {};
    SharedTimer& shared = sharedTimers()[m_interval];
    if (--shared.subscribers == 0 && shared.timer)
        shared.timer->stop();
}
