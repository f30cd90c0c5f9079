#include "Views/AnimationClock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace {

struct SharedTimer {
    QPointer<QTimer> timer;
    QList<AnimationClock*> subscribers;
    QElapsedTimer sinceStart;
};

// Main thread only, like every view.
SharedTimer& shared()
{
    static SharedTimer clock;
    return clock;
}

// The timer at the shortest interval among the subscribers, stopped when none remains.
void retune()
{
    SharedTimer& s = shared();
    if (s.subscribers.isEmpty()) {
        if (s.timer)
            s.timer->stop();
        return;
    }
    int base = s.subscribers.first()->interval();
    for (const AnimationClock* clock : std::as_const(s.subscribers))
        base = std::min(base, clock->interval());
    if (s.timer->interval() != base || !s.timer->isActive())
        s.timer->start(base);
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

int AnimationClock::tickInterval()
{
    const SharedTimer& s = shared();
    return s.timer && s.timer->isActive() ? s.timer->interval() : 0;
}

void AnimationClock::classBegin() { m_complete = false; }

void AnimationClock::componentComplete()
{
    m_complete = true;
    subscribe();
}

void AnimationClock::subscribe()
{
    if (!m_running || !m_complete || m_subscribed)
        return;
    SharedTimer& s = shared();
    if (!s.timer) {
        s.timer = new QTimer(QCoreApplication::instance());
        s.timer->setTimerType(Qt::CoarseTimer);
        QObject::connect(s.timer, &QTimer::timeout, &AnimationClock::tick);
        s.sinceStart.start();
    }
    m_subscribed = true;
    s.subscribers.append(this);
    m_lastStepMs = s.sinceStart.elapsed();
    retune();
    emit step();
}

void AnimationClock::unsubscribe()
{
    if (!m_subscribed)
        return;
    m_subscribed = false;
    shared().subscribers.removeOne(this);
    retune();
}

void AnimationClock::tick()
{
    SharedTimer& s = shared();
    const qint64 now = s.sinceStart.elapsed();
    // A clock steps on the tick nearest its due time: with ticks every 33 ms a 50 ms clock steps
    // on each tick rather than every other one, a 120 ms clock on every third or fourth.
    const qint64 early = s.timer->interval() * 3 / 4;
    const QList<AnimationClock*> clocks = s.subscribers;
    for (AnimationClock* clock : clocks) {
        // A step handler may stop or delete another clock.
        if (!s.subscribers.contains(clock) || now - clock->m_lastStepMs < clock->m_interval - early)
            continue;
        clock->m_lastStepMs = now;
        emit clock->step();
    }
}
