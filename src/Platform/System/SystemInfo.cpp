/*
 * Gathers a snapshot of the machine from uname, sysconf, small system files and Qt. current()
 * fills one field after another, and a source that fails leaves its field empty or 0 without
 * stopping the rest. The text parsers take bytes rather than paths, so they touch no file
 * themselves.
 */
#include "Platform/System/SystemInfo.h"

#include <QFile>
#include <QGuiApplication>
#include <QLocale>

#include <sys/utsname.h>
#include <unistd.h>

namespace SystemInfo {

namespace {

QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Files under /proc and /sys report a size of 0 or 4096: read until the end instead.
    return file.readAll();
}

quint64 physicalMemory()
{
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    // sysconf answers -1 when it can't tell, which the cast to quint64 would turn into a huge
    // size.
    if (pages <= 0 || pageSize <= 0)
        return 0;
    return quint64(pages) * quint64(pageSize);
}

double uptime()
{
    const QByteArray text = readFile(QStringLiteral("/proc/uptime"));
    bool ok = false;
    // The first field is the time since boot: "350.25 1200.50" gives 350.25.
    const double seconds = text.split(' ').value(0).toDouble(&ok);
    return ok ? seconds : 0;
}

} // namespace

QString prettyName(const QByteArray& osRelease)
{
    for (const QByteArray& raw : osRelease.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (!line.startsWith("PRETTY_NAME="))
            continue;
        QByteArray value = line.mid(int(qstrlen("PRETTY_NAME="))).trimmed();
        // A lone quote is its own front and back; the size check keeps it from counting as a pair.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        return QString::fromUtf8(value);
    }
    return {};
}

QString firstModelName(const QByteArray& cpuinfo)
{
    for (const QByteArray& line : cpuinfo.split('\n')) {
        const int colon = line.indexOf(':');
        // The key is padded with a tab before the colon, hence the trim. Splitting at the first
        // colon leaves later ones in the value.
        if (colon < 0 || line.left(colon).trimmed() != "model name")
            continue;
        return QString::fromUtf8(line.mid(colon + 1).trimmed());
    }
    return {};
}

Snapshot current()
{
    Snapshot s;
    utsname names{};
    if (::uname(&names) == 0) {
        s.kernelRelease = QString::fromUtf8(names.release);
        s.architecture = QString::fromUtf8(names.machine);
    }
    s.osName = prettyName(readFile(QStringLiteral("/etc/os-release")));
    s.model = QString::fromUtf8(readFile(QStringLiteral("/sys/class/dmi/id/product_name")).trimmed());
    s.processor = firstModelName(readFile(QStringLiteral("/proc/cpuinfo")));
    s.memoryBytes = physicalMemory();
    s.uptimeSeconds = uptime();
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        s.screens = int(QGuiApplication::screens().size());
    s.locale = QLocale::system().name();
    return s;
}

} // namespace SystemInfo
