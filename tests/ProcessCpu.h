#pragma once

// The CPU time a process has used, read from outside it in /proc/PID/stat; for the tests and the
// benches alike.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <unistd.h>

struct ProcessCpu {
    double own = 0; // utime + stime, seconds
    double children = 0; // cutime + cstime: the children it ran and waited for, seconds
};

// Nothing used when the process is gone or its line can't be read.
inline ProcessCpu processCpu(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray line = file.readAll();
    // The command's name comes second, in parentheses, and may hold spaces and ')' itself: the
    // other fields are those after the last ')', from the state on (the line's third field).
    const qsizetype nameEnd = line.lastIndexOf(')');
    if (nameEnd < 0)
        return {};
    const QList<QByteArray> f = line.mid(nameEnd + 1).trimmed().split(' ');
    if (f.size() < 15)
        return {};
    const double tick = double(sysconf(_SC_CLK_TCK));
    return {(f[11].toDouble() + f[12].toDouble()) / tick, (f[13].toDouble() + f[14].toDouble()) / tick};
}
