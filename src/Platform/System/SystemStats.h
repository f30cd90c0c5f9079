#pragma once

#include <QString>

#include <optional>

// The computer's load, memory, power and disk as the kernel reports them: /proc/stat,
// /proc/meminfo, /proc/pressure/memory, /sys/class/power_supply and statvfs. Every file is read
// under a root folder (the real "/" unless a test gives a fixture tree) and parsed defensively:
// a missing, truncated or odd file gives no value, never a throw or a division by zero.
class SystemStats {
public:
    struct CpuTicks {
        quint64 busy = 0;
        quint64 total = 0;
    };
    struct Memory {
        qint64 total = 0; // bytes
        qint64 available = 0; // bytes
    };
    struct Pressure {
        double some10 = 0; // share of the last 10 s in which some task stalled on memory, in %
        double full10 = 0; // … in which every task did
    };
    struct Power {
        std::optional<int> percent; // none without the computer's own battery
        bool charging = false;
        bool operator==(const Power&) const = default;
    };
    struct Disk {
        qint64 free = 0; // bytes an unprivileged user may still write
        qint64 total = 0; // bytes
    };

    explicit SystemStats(QString root = QStringLiteral("/"), QString diskPath = QStringLiteral("/"));

    std::optional<CpuTicks> cpu() const;
    std::optional<Memory> memory() const;
    std::optional<Pressure> pressure() const;
    Power power() const;
    std::optional<Disk> disk() const;
    static int processors();

    // The memory pressure as the levels 1 (normal), 2 (warning) and 4 (critical): from the
    // pressure stall figures when the kernel gives them, else from the share still available.
    static int pressureLevel(const std::optional<Pressure>& pressure, const std::optional<Memory>& memory);

private:
    QString file(const QString& relative) const;

    QString m_root;
    QString m_diskPath;
};
