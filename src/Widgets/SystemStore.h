#pragma once

#include "Platform/System/SystemStats.h"
#include "Support/Status.h"

#include <QColor>
#include <QObject>
#include <QElapsedTimer>
#include <QTimer>

#include <optional>

// One sample of the computer, compared field by field.
struct SystemSnapshot {
    Q_GADGET
    Q_PROPERTY(double cpu MEMBER cpu CONSTANT)
    Q_PROPERTY(qint64 memUsed MEMBER memUsed CONSTANT)
    Q_PROPERTY(qint64 memTotal MEMBER memTotal CONSTANT)
    Q_PROPERTY(bool hasBattery READ hasBattery CONSTANT)
    Q_PROPERTY(int battery READ batteryPercent CONSTANT)
    Q_PROPERTY(bool charging MEMBER charging CONSTANT)
    Q_PROPERTY(qint64 diskFree MEMBER diskFree CONSTANT)
    Q_PROPERTY(qint64 diskTotal MEMBER diskTotal CONSTANT)

public:
    double cpu = 0; // busy share of the time between the last two samples, 0…1
    qint64 memUsed = 0; // bytes in use: MemTotal − MemAvailable
    qint64 memTotal = 0; // bytes of physical memory
    Status pressure = Status::ok;
    std::optional<int> battery; // percent, unclamped; none without the computer's own battery
    bool charging = false; // charging, or on mains power
    qint64 diskFree = 0; // bytes of "/" an unprivileged user may still write
    qint64 diskTotal = 1; // 1, not 0, before the volume was read
    bool hasBattery() const { return battery.has_value(); }
    int batteryPercent() const { return battery.value_or(0); }
    bool operator==(const SystemSnapshot&) const = default;
};

// One gauge card of the System tab.
struct StatGauge {
    Q_GADGET
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString icon MEMBER icon CONSTANT)
    Q_PROPERTY(double value MEMBER value CONSTANT)
    Q_PROPERTY(QString text MEMBER text CONSTANT)
    Q_PROPERTY(QString caption MEMBER caption CONSTANT)
    Q_PROPERTY(QColor color MEMBER color CONSTANT)

public:
    QString title;
    QString icon;
    double value = 0; // the ring's fill, 0…1
    QString text; // inside the ring
    QString caption; // under the ring
    QColor color;
    bool operator==(const StatGauge&) const = default;
};

// The computer's CPU load, memory and its pressure, battery and root-volume space, sampled every
// 3 seconds and published as one value that changes only when a figure moved. In the app it
// samples only while the System tab is shown: nothing else reads it. Reads only; the
// kernel's files come through SystemStats (a fixture tree in tests). Lives on the main thread.
class SystemStore final : public QObject {
    Q_OBJECT
    Q_PROPERTY(SystemSnapshot snap READ snap NOTIFY snapChanged)
    Q_PROPERTY(QList<StatGauge> cards READ cards NOTIFY snapChanged)

public:
    using Snapshot = SystemSnapshot;

    static constexpr int intervalMs = 3000;

    // `root` stands for "/" of /proc and /sys; `diskPath` is the volume whose space is shown.
    explicit SystemStore(QString root = QStringLiteral("/"), QString diskPath = QStringLiteral("/"),
                         QObject* parent = nullptr);

    const Snapshot& snap() const { return m_snap; }
    QList<StatGauge> cards() const { return cards(m_snap, SystemStats::processors()); }

    // Samples once at once, then every 3 seconds.
    Q_INVOKABLE void start();
    // Samples every 3 seconds while shown, and not at all while hidden. A showing that follows a
    // sample closely samples at once; after a longer rest the CPU's figure needs a fresh span, so
    // the first sample comes a moment later (the last snapshot shows meanwhile).
    void setShown(bool shown);
    bool shown() const { return m_shown; }
    static constexpr int firstSampleMs = 400;
    // Takes one sample and publishes it when it differs from the current snapshot (the timer's
    // work; tests drive it directly).
    void update();

    // The cards of a snapshot in their order: CPU, Memory, Battery (only with a battery), Disk.
    static QList<StatGauge> cards(const Snapshot& snap, int cores);
    static Status pressureStatus(int level);

signals:
    void snapChanged();

private:
    double cpu();

    SystemStats m_stats;
    Snapshot m_snap;
    std::optional<SystemStats::CpuTicks> m_prevTicks;
    QElapsedTimer m_prevTicksAge; // since m_prevTicks was read
    QTimer m_timer{this};
    bool m_shown = false;
};
