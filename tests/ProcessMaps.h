#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// What a process has mapped (its libraries among them), as /proc/PID/maps lists it; empty when
// it can't be read.
inline QByteArray mapsOf(qint64 pid)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    return maps.open(QIODevice::ReadOnly) ? maps.readAll() : QByteArray();
}
