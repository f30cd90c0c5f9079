#pragma once

#include <QCoreApplication>
#include <QDir>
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

// For an app the benchmark starts as its own process: HOME is `home` and no XDG folder leads
// elsewhere, so the app finds its config, data, cache and state all under it.
inline void useWholePrivateHome(const QTemporaryDir& home)
{
    qputenv("HOME", QFile::encodeName(home.path()));
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        qunsetenv(name);
    usePrivateProcesses();
}

// Writes `json` as the app's settings file in `home`; false when it can't.
inline bool writeSettings(const QTemporaryDir& home, const QByteArray& json)
{
    QDir().mkpath(home.filePath(QStringLiteral(".config/halvane")));
    QFile settings(home.filePath(QStringLiteral(".config/halvane/settings.json")));
    return settings.open(QIODevice::WriteOnly) && settings.write(json) >= 0;
}
