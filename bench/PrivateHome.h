#pragma once

#include <QFile>
#include <QTemporaryDir>

// Points the benchmark's home and its config and data folders at `home`, so a run reads and
// writes nothing of the user's. Call it before the application object is made.
inline void usePrivateHome(const QTemporaryDir& home)
{
    const QByteArray h = QFile::encodeName(home.path());
    qputenv("HOME", h);
    qputenv("XDG_CONFIG_HOME", h + "/.config");
    qputenv("XDG_DATA_HOME", h + "/.local/share");
}
