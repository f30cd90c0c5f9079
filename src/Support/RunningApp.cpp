#include "Support/RunningApp.h"

#include "Support/AtomicFileRead.h"
#include "Support/Paths.h"

#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <sys/types.h>

namespace RunningApp {

namespace {

QString readText(const QString& path)
{
    // A number or a path: a file past the bound is neither, and isn't read.
    constexpr qint64 maxBytes = 64 * 1024;
    const auto bytes = AtomicFile::read(path, maxBytes);
    return bytes ? QString::fromUtf8(*bytes) : QString();
}

// The executable of a process, with the " (deleted)" the kernel appends after a rebuild
// removed; empty when /proc can't tell.
QString executableOf(const QString& procRoot, qint32 pid)
{
    QString exe = QFile::symLinkTarget(procRoot + QLatin1Char('/') + QString::number(pid) + QStringLiteral("/exe"));
    const QString deleted = QStringLiteral(" (deleted)");
    if (exe.endsWith(deleted))
        exe.chop(deleted.size());
    return exe;
}

} // namespace

bool running(const QString& pidText, const QString& appPath, const QString& procRoot)
{
    bool ok = false;
    const qint32 pid = pidText.trimmed().toInt(&ok, 10);
    // Zero and negative numbers name process groups for kill(), never one process.
    if (!ok || pid <= 0)
        return false;
    if (::kill(pid_t(pid), 0) != 0)
        return false;
    const QString exe = executableOf(procRoot, pid);
    if (exe.isEmpty())
        return !QFileInfo::exists(procRoot + QStringLiteral("/self")); // no /proc to ask: alive is enough
    return exe == appPath.trimmed();
}

bool running()
{
    return running(readText(Paths::pidFile()), readText(Paths::appPathFile()), QStringLiteral("/proc"));
}

} // namespace RunningApp
