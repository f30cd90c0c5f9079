#pragma once

// What the benches that watch the app from outside share: its memory read from /proc, the
// machine's load, and the helper programs they start (openbox, xcompmgr).

#include <QFile>
#include <QProcess>
#include <QString>
#include <QThread>

#include <cstdio>

struct Memory {
    double rssMB = 0;
    double pssMB = 0;
};

inline Memory memory(qint64 pid)
{
    Memory m;
    QFile file(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return m;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const double mb = line.mid(line.indexOf(':') + 1).trimmed().split(' ').value(0).toDouble() / 1024.0;
        if (line.startsWith("Rss:"))
            m.rssMB = mb;
        else if (line.startsWith("Pss:"))
            m.pssMB = mb;
    }
    return m;
}

inline QString load()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll().trimmed()) : QStringLiteral("?");
}

inline void sleepMs(int ms) { QThread::msleep(ulong(ms)); }

inline const char* verdict(bool ok) { return ok ? "ok" : "OVER"; }

inline bool startTool(QProcess& p, const QString& program, const QStringList& args = {})
{
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(program, args);
    return p.waitForStarted(5000);
}

inline void stop(QProcess& p)
{
    if (p.state() == QProcess::NotRunning)
        return;
    p.terminate();
    if (!p.waitForFinished(5000))
        p.kill();
}

// The desktop the app runs in: openbox and xcompmgr on the display already chosen. Says so on
// stderr and returns false when either couldn't start.
inline bool startDesktop(QProcess& wm, QProcess& compositor)
{
    if (startTool(wm, QStringLiteral("openbox")) && startTool(compositor, QStringLiteral("xcompmgr")))
        return true;
    std::fprintf(stderr, "couldn't start openbox and xcompmgr\n");
    return false;
}
