#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

// One cancellable delayed job on the main thread; at most one is pending at a time. It dies with
// its owner, so a job never runs after the object that scheduled it is gone.
class DelayedJob final {
public:
    explicit DelayedJob(QObject* owner)
    {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, owner, [this] { runNow(); });
    }

    void schedule(int ms, std::function<void()> job)
    {
        m_job = std::move(job);
        m_timer.start(ms);
        ++m_schedules;
    }
    void cancel()
    {
        m_timer.stop();
        m_job = nullptr;
    }
    bool isPending() const { return m_timer.isActive(); }
    int interval() const { return m_timer.interval(); }
    // How many times a job was scheduled (a restart counts again).
    int schedules() const { return m_schedules; }
    // Runs the pending job at once (the timer firing, or a test that doesn't want to wait).
    void runNow()
    {
        m_timer.stop();
        if (auto job = std::exchange(m_job, nullptr))
            job();
    }

private:
    QTimer m_timer;
    std::function<void()> m_job;
    int m_schedules = 0;
};
