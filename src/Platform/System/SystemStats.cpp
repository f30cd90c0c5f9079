/*
 * Reads the kernel's load, memory, pressure, power and disk figures and turns them into plain
 * numbers. The methods that read files build their paths from m_root through file(), fetch a
 * bounded amount of text and hand it to small parsers, where a missing or malformed value becomes
 * an empty optional. No reading is kept between calls, so a caller who wants a rate has to compare
 * two results. pressureLevel() works on values passed in and reads nothing.
 */
#include "Platform/System/SystemStats.h"

#include <QDir>
#include <QFile>

#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <limits>

namespace {

// Kernel files are small; anything longer than this is not what we expect.
constexpr qint64 kMaxRead = 64 * 1024;

std::optional<QByteArray> readCapped(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.read(kMaxRead);
}

std::optional<qint64> readInteger(const QString& path)
{
    const auto bytes = readCapped(path);
    if (!bytes)
        return std::nullopt;
    bool ok = false;
    // trimmed() drops the newline that ends a sysfs value; text that is not a whole number gives
    // none rather than 0.
    const qint64 value = bytes->trimmed().toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

QByteArray readWord(const QString& path) { return readCapped(path).value_or(QByteArray()).trimmed(); }

// "MemTotal:       16318480 kB" → bytes.
std::optional<qint64> meminfoBytes(const QByteArray& text, const QByteArray& key)
{
    for (const QByteArray& line : text.split('\n')) {
        // The colon belongs to the match, so a key that is merely the beginning of a longer one
        // does not match.
        if (!line.startsWith(key + ':'))
            continue;
        const QList<QByteArray> fields = line.mid(key.size() + 1).simplified().split(' ');
        bool ok = false;
        const qint64 value = fields.value(0).toLongLong(&ok);
        // The limit is checked before the multiplication below, since a signed overflow there
        // would be undefined behaviour.
        if (!ok || value < 0 || value > std::numeric_limits<qint64>::max() / 1024)
            return std::nullopt;
        return fields.value(1) == "kB" ? value * 1024 : value;
    }
    return std::nullopt;
}

// "some avg10=1.23 avg60=…" → 1.23 for the line starting with `kind`.
std::optional<double> avg10(const QByteArray& text, const QByteArray& kind)
{
    for (const QByteArray& line : text.split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.value(0) != kind)
            continue;
        for (const QByteArray& field : fields) {
            if (!field.startsWith("avg10="))
                continue;
            bool ok = false;
            const double value = field.mid(6).toDouble(&ok);
            return ok && value >= 0 ? std::optional(value) : std::nullopt;
        }
    }
    return std::nullopt;
}

// The charge of one battery folder in percent, or none.
std::optional<int> batteryPercent(const QString& folder)
{
    // The kernel's own percentage is preferred. It is clamped to the range of int, not to 0–100,
    // so the narrowing can't wrap.
    if (const auto capacity = readInteger(folder + QStringLiteral("/capacity")))
        return int(std::clamp<qint64>(*capacity, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    // Without a capacity file the percentage comes from a now/full pair, in energy or in charge
    // units; both halves share a prefix so that units never mix. For example, 30000000 of 50000000
    // gives 60.
    for (const char* kind : {"energy", "charge"}) {
        const QString base = folder + u'/' + QLatin1String(kind);
        const auto now = readInteger(base + QStringLiteral("_now"));
        const auto full = readInteger(base + QStringLiteral("_full"));
        if (now && full && *full > 0 && *now >= 0 && *now <= std::numeric_limits<qint64>::max() / 100)
            return int(qMin<qint64>(*now * 100 / *full, std::numeric_limits<int>::max()));
    }
    return std::nullopt;
}

} // namespace

SystemStats::SystemStats(QString root, QString diskPath)
    : m_root(std::move(root))
    , m_diskPath(std::move(diskPath))
{
}

QString SystemStats::file(const QString& relative) const { return QDir(m_root).filePath(relative); }

std::optional<SystemStats::CpuTicks> SystemStats::cpu() const
{
    const auto text = readCapped(file(QStringLiteral("proc/stat")));
    if (!text)
        return std::nullopt;
    // The first line sums up all processors. Its label is followed by several spaces, which
    // simplified() folds so that the numbers start at index 1.
    const QList<QByteArray> fields = text->left(text->indexOf('\n')).simplified().split(' ');
    if (fields.value(0) != "cpu")
        return std::nullopt;
    // user nice system idle iowait irq softirq steal (guest time is already inside user and nice).
    std::array<quint64, 8> value{};
    for (size_t i = 0; i < value.size(); ++i) {
        const int at = int(i) + 1;
        if (at >= fields.size()) {
            if (i < 4) // older kernels stop after idle or iowait; fewer than four is a cut line
                return std::nullopt;
            break;
        }
        bool ok = false;
        value[i] = fields[at].toULongLong(&ok);
        if (!ok)
            return std::nullopt;
    }
    const auto [user, nice, system, idle, iowait, irq, softirq, steal] = value;
    // Waiting for I/O counts as idle time. "cpu 100 0 50 800 50" gives busy 150 and total 1000;
    // the fields the line lacks stay 0. The ticks are running totals, so load is the growth of
    // busy divided by the growth of total between two readings.
    const quint64 busy = user + nice + system + irq + softirq + steal;
    return CpuTicks{busy, busy + idle + iowait};
}

std::optional<SystemStats::Memory> SystemStats::memory() const
{
    const auto text = readCapped(file(QStringLiteral("proc/meminfo")));
    if (!text)
        return std::nullopt;
    const auto total = meminfoBytes(*text, "MemTotal");
    const auto available = meminfoBytes(*text, "MemAvailable");
    if (!total || !available || *total <= 0)
        return std::nullopt;
    // Capping at the total keeps a share worked out from the two at 100% or less.
    return Memory{*total, qMin(*available, *total)};
}

std::optional<SystemStats::Pressure> SystemStats::pressure() const
{
    const auto text = readCapped(file(QStringLiteral("proc/pressure/memory")));
    if (!text)
        return std::nullopt;
    const auto some = avg10(*text, "some");
    if (!some)
        return std::nullopt;
    // The "some" line is required, while a missing or unreadable "full" line counts as no full
    // stall.
    return Pressure{*some, avg10(*text, "full").value_or(0)};
}

SystemStats::Power SystemStats::power() const
{
    const QDir folder(file(QStringLiteral("sys/class/power_supply")));
    // Sorting by name makes the choice stable: with several batteries that qualify, the first by
    // name is used.
    const QStringList names = folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    std::optional<QString> battery;
    bool mains = false;
    for (const QString& name : names) {
        const QString path = folder.filePath(name);
        const QByteArray type = readWord(path + QStringLiteral("/type"));
        if (type == "Mains" && readInteger(path + QStringLiteral("/online")) == 1)
            mains = true;
        // A wireless mouse's or headset's battery is not the computer's.
        if (type == "Battery" && !battery && readWord(path + QStringLiteral("/scope")) != "Device")
            battery = path;
    }
    if (!battery)
        return {};
    Power result;
    result.percent = batteryPercent(*battery);
    // Without a percentage the whole result is the empty Power, so charging is never true alone.
    if (!result.percent)
        return {};
    // Mains power counts as charging whatever the battery's status says, for instance when it is
    // full.
    result.charging = readWord(*battery + QStringLiteral("/status")) == "Charging" || mains;
    return result;
}

std::optional<SystemStats::Disk> SystemStats::disk() const
{
    struct statvfs fs { };
    if (::statvfs(QFile::encodeName(m_diskPath).constData(), &fs) != 0)
        return std::nullopt;
    const auto bytes = [&](fsblkcnt_t blocks) {
        // Block counts are in units of f_frsize. The product is formed in 128 bits and then
        // capped, so a huge file system reports the largest qint64 instead of wrapping negative.
        const unsigned __int128 total = (unsigned __int128)blocks * fs.f_frsize;
        return qint64(qMin<unsigned __int128>(total, std::numeric_limits<qint64>::max()));
    };
    return Disk{bytes(fs.f_bavail), bytes(fs.f_blocks)};
}

// sysconf gives -1 on failure; the floor of 1 lets callers divide by the count.
int SystemStats::processors() { return int(qMax(1L, ::sysconf(_SC_NPROCESSORS_ONLN))); }

int SystemStats::pressureLevel(const std::optional<Pressure>& pressure, const std::optional<Memory>& memory)
{
    // The one table of thresholds, most severe first: avg10 stall shares in %, and, for kernels
    // without stall figures, the share of memory still available in %.
    struct Row {
        double full10; // every task stalled at least this share of the last 10 s
        double some10; // some task stalled at least this share
        double availableBelow; // MemAvailable under this share of MemTotal
        int level;
    };
    // A share in percent can't reach 1000, so that entry switches its column off for the row.
    // full10 = 12 meets the first row and gives 4; full10 = 2 with some10 = 15 passes it by and
    // gives 2.
    static constexpr std::array<Row, 2> rows = {{{10, 1000, 5, 4}, {1000, 10, 10, 2}}};
    for (const Row& row : rows) {
        // Stall figures, when present, decide alone: low available memory does not raise the level
        // then.
        if (pressure) {
            if (pressure->full10 >= row.full10 || pressure->some10 >= row.some10)
                return row.level;
        } else if (memory && memory->total > 0) {
            // Multiplying crosswise avoids a division. With a total of 16000, 700 available gives
            // 70000 < 80000 and level 4, 1200 gives level 2, and 1600, exactly 10%, stays at 1.
            if (double(memory->available) * 100 < double(memory->total) * row.availableBelow)
                return row.level;
        }
    }
    // Reached when no row matches and also when neither figure is known, so missing data reads as
    // normal.
    return 1;
}
