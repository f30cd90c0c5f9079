/*
 * Samples CPU, memory, battery and disk on a timer into one snapshot, and turns a snapshot into
 * coloured gauges. `update` starts from the last snapshot, so a failed CPU, memory or disk reading
 * keeps its old value, and it signals only when a field differs. CPU load needs two tick readings,
 * so `cpu` leaves its ticks and their age behind for the next call, and `setShown` uses that age
 * to judge whether they can still serve as a baseline.
 */
#include "Widgets/SystemStore.h"

#include "Support/Fmt.h"

namespace {

const QColor kRed(0xFF, 0x45, 0x3A);
const QColor kOrange(0xFF, 0x9F, 0x0A);
const QColor kGreen(0x30, 0xD1, 0x58);
const QColor kBlue(0x0A, 0x84, 0xFF);
const QColor kPurple(0xBF, 0x5A, 0xF2);
const QColor kGray(0x8E, 0x8E, 0x93);

QColor statusColor(Status status)
{
    switch (status) {
    case Status::ok: return kGreen;
    case Status::warning: return kOrange;
    case Status::critical: return kRed;
    case Status::running: return kBlue;
    case Status::neutral: return kGray;
    }
    return kGray;
}

// The whole percent of a share, truncated toward zero: 0.999 reads 99 %.
QString percent(double share) { return QString::number(qint64(share * 100)) + u'%'; }

} // namespace

SystemStore::SystemStore(QString root, QString diskPath, QObject* parent)
    : QObject(parent)
    , m_stats(std::move(root), std::move(diskPath))
{
    // Physical memory doesn't change while the process runs: read once.
    if (const auto memory = m_stats.memory())
        m_snap.memTotal = memory->total;
    // This only sets the period; the timer runs from start() or setShown(true).
    m_timer.setInterval(intervalMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        update();
        if (m_timer.interval() != intervalMs)
            m_timer.setInterval(intervalMs); // after the first sample of a showing
    });
}

void SystemStore::start()
{
    // Samples at once, so the figures don't wait a whole interval for the first timeout.
    update();
    m_timer.start(intervalMs);
}

void SystemStore::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    if (!shown) {
        m_timer.stop();
        return;
    }
    // Ticks at most two intervals old still describe the recent load, so the next sample can be
    // measured against them right away.
    if (m_prevTicks && m_prevTicksAge.isValid() && m_prevTicksAge.elapsed() <= 2 * intervalMs) {
        start();
        return;
    }
    // The load over the minutes the tab was away isn't the load now.
    m_prevTicks = m_stats.cpu();
    m_prevTicksAge.start();
    // The fresh baseline needs some time to pass before a difference means anything. Until this
    // first sample the last snapshot stays; the timeout handler then restores intervalMs.
    m_timer.start(firstSampleMs);
}

Status SystemStore::pressureStatus(int level)
{
    if (level == 2)
        return Status::warning;
    return level > 3 ? Status::critical : Status::ok;
}

// The busy share of the ticks since the previous call, at most 1. From total 1000 and busy 200 to
// total 1400 and busy 300 it is 100 / 400 = 0.25. Each successful reading becomes the new
// baseline, so an extra call shortens the span the next one measures. The first reading, with no
// baseline, gives 0; a failed one repeats the last load and keeps the baseline.
double SystemStore::cpu()
{
    const auto ticks = m_stats.cpu();
    if (!ticks)
        return m_snap.cpu;
    double result = 0;
    // A counter that went back (reset, wrap) gives 0 and becomes the new baseline.
    if (m_prevTicks && ticks->total > m_prevTicks->total && ticks->busy >= m_prevTicks->busy)
        result = qMin(1.0, double(ticks->busy - m_prevTicks->busy) / double(ticks->total - m_prevTicks->total));
    m_prevTicks = ticks;
    m_prevTicksAge.start();
    return result;
}

void SystemStore::update()
{
    Snapshot next = m_snap;
    next.cpu = cpu();
    const auto memory = m_stats.memory();
    if (memory)
        next.memUsed = memory->total - memory->available;
    next.pressure = pressureStatus(SystemStats::pressureLevel(m_stats.pressure(), memory));
    const SystemStats::Power power = m_stats.power();
    next.battery = power.percent;
    next.charging = power.charging;
    if (const auto disk = m_stats.disk()) {
        next.diskFree = disk->free;
        // A total of 0 is stored as 1, so it can be divided by.
        next.diskTotal = disk->total > 0 ? disk->total : 1;
    }
    if (next == m_snap)
        return;
    m_snap = next;
    emit snapChanged();
}

// Builds the gauges from its arguments alone, in display order; the battery gauge is left out when
// there is no battery reading.
QList<StatGauge> SystemStore::cards(const Snapshot& snap, int cores)
{
    QList<StatGauge> result;
    const QColor cpuColor = snap.cpu > 0.85 ? kRed : snap.cpu > 0.6 ? kOrange
                                                                    : kBlue;
    result << StatGauge{QStringLiteral("CPU"), QStringLiteral("cpu"), snap.cpu, percent(snap.cpu),
                        QString::number(cores) + QStringLiteral(" cores"), cpuColor};

    // The divisor is at least 1, so a total of 0 doesn't divide by zero.
    const double memShare = double(snap.memUsed) / double(qMax<qint64>(snap.memTotal, 1));
    const QString word = snap.pressure == Status::ok ? QStringLiteral("normal")
        : snap.pressure == Status::warning           ? QStringLiteral("high")
                                                     : QStringLiteral("critical");
    result << StatGauge{QStringLiteral("Memory"), QStringLiteral("memorychip"), memShare, percent(memShare),
                        Fmt::bytes(snap.memUsed) + QStringLiteral(" of ") + Fmt::bytes(snap.memTotal)
                            + QStringLiteral(" · pressure ") + word,
                        statusColor(snap.pressure)};

    if (snap.battery) {
        const int level = *snap.battery;
        // The bounds are inclusive: 15 is red, 30 orange, 31 green.
        const QColor color = level <= 15 ? kRed : level <= 30 ? kOrange
                                                              : kGreen;
        result << StatGauge{QStringLiteral("Battery"), QStringLiteral("battery.75percent"), level / 100.0,
                            QString::number(level) + u'%',
                            snap.charging ? QStringLiteral("on power") : QStringLiteral("on battery"), color};
    }

    // The gauge fills with the used share while its text gives the free bytes: 100 free of 400
    // fills it to 0.75.
    const double diskUsed = 1 - double(snap.diskFree) / double(qMax<qint64>(snap.diskTotal, 1));
    result << StatGauge{QStringLiteral("Disk"), QStringLiteral("internaldrive"), diskUsed, Fmt::bytes(snap.diskFree),
                        QStringLiteral("free of ") + Fmt::bytes(snap.diskTotal), kPurple};
    return result;
}
