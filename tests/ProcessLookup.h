#pragma once

// Finding a process the test started through something else (a terminal, a shell), by what it
// runs and where.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>

// The processes whose first argument is `name` and whose working folder is `cwd`, by pid.
inline QList<qint32> processesIn(const QString& name, const QString& cwd)
{
    QList<qint32> found;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool ok = false;
        const qint32 pid = entry.toInt(&ok);
        if (!ok)
            continue;
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!cmdline.open(QIODevice::ReadOnly) || cmdline.readAll().split('\0').value(0) != name.toUtf8())
            continue;
        if (QFileInfo(QStringLiteral("/proc/%1/cwd").arg(pid)).symLinkTarget() == cwd)
            found << pid;
    }
    return found;
}

// The first of them; 0 when none.
inline qint32 processIn(const QString& name, const QString& cwd) { return processesIn(name, cwd).value(0); }
