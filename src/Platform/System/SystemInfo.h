#pragma once

#include <QString>

// Facts about the machine for a report a user may send with a bug. Every value is read where the
// system keeps it; a value that can't be read is empty (or 0), never a failure.
namespace SystemInfo {

struct Snapshot {
    QString kernelRelease; // "6.1.0-18-amd64"
    QString osName; // the pretty name of /etc/os-release
    QString model; // the product name the firmware gives
    QString processor; // the first "model name" of /proc/cpuinfo
    QString architecture; // "x86_64"
    quint64 memoryBytes = 0;
    double uptimeSeconds = 0;
    int screens = 0; // none without a GUI application
    QString locale; // "en_GB"
};

Snapshot current();

// How software updates arrive here: by the package manager, so the app has no updater of its own.
inline QString updatesSentence() { return QStringLiteral("Halvane is updated by your package manager."); }

// The parsers behind current(), for files read elsewhere.
QString prettyName(const QByteArray& osRelease);
QString firstModelName(const QByteArray& cpuinfo);

} // namespace SystemInfo
