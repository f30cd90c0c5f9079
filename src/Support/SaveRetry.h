#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

// What every store that keeps the user's data on disk does about a save that failed (a full
// disk, a folder made read-only for a while): the change stays in memory and is tried again
// every few seconds until it lands, without waiting for another edit, and once more as the app
// quits. The store says how each save went; this calls its save again while the last one failed.
class SaveRetry final : public QObject {
    Q_OBJECT

public:
    static constexpr int IntervalMs = 2000;

    // `save` runs on this object's thread and tells the outcome through failed() or landed().
    explicit SaveRetry(std::function<void()> save, QObject* parent = nullptr);

    // The latest save failed: it is tried again in IntervalMs, and as the app quits.
    void failed();
    // The latest save landed (or a newer one is on its way and answers for itself).
    void landed();
    // A newer save is on its way: no retry until its outcome is known.
    void pause() { m_timer.stop(); }
    bool pending() const { return m_pending; }

    void setInterval(int ms) { m_timer.setInterval(ms); }

private:
    void again();

    std::function<void()> m_save;
    QTimer m_timer{this};
    bool m_pending = false;
};
