#pragma once

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

// The app a benchmark starts scans only the benchmark's own processes: the agents running on the
// machine would change its figures from one run to the next.
inline void usePrivateProcesses() { qputenv("HALVANE_PROCESS_TREE", QByteArray::number(QCoreApplication::applicationPid())); }

// Points the benchmark's home and its config and data folders at `home`, so a run reads and
// writes nothing of the user's. Call it before the application object is made.
inline void usePrivateHome(const QTemporaryDir& home)
{
    const QByteArray h = QFile::encodeName(home.path());
    qputenv("HOME", h);
    qputenv("XDG_CONFIG_HOME", h + "/.config");
    qputenv("XDG_DATA_HOME", h + "/.local/share");
    usePrivateProcesses();
}
