#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

class TickRide;

// The one timer the app's periodic checks ride: every few seconds the event loop wakes once
// and each check that is due runs, instead of one wake-up per store, each on its own phase.
// It runs only while some ride is started, on the main thread. A check that needs its own
// moment (a widget's manifest interval, the alert check's 10 s, an animation) keeps a timer of
// its own.
class SharedTick final : public QObject {
    Q_OBJECT

public:
    static constexpr int BeatMs = 3000;

    // The application's tick, made on first use (and again after the application it belonged to
    // is gone).
    static SharedTick& shared();

private:
    friend class TickRide;
    explicit SharedTick(QObject* parent);
    void add(TickRide* ride);
    void remove(TickRide* ride);
    void beat();

    QTimer m_timer;
    QList<TickRide*> m_rides;
};

// One check on the shared tick: `check` runs on every `beats`-th beat from start() until stop()
// or the ride's end. The first run is one period after start() at most.
class TickRide final {
public:
    explicit TickRide(std::function<void()> check, int beats = 1);
    ~TickRide();
    TickRide(const TickRide&) = delete;
    TickRide& operator=(const TickRide&) = delete;

    void start();
    void stop();
    bool isActive() const { return m_tick != nullptr; }

private:
    friend class SharedTick;
    std::function<void()> m_check;
    int m_beats;
    int m_count = 0;
    QPointer<SharedTick> m_tick;
};
