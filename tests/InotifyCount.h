#pragma once

#include <QDir>
#include <QFile>

#include <cstring>
#include <unistd.h>

// The inotify instances this process holds, and the kernel watches on them, as /proc shows them.
struct Inotify {
    int instances = 0;
    int watches = 0;
};

inline Inotify inotifyNow()
{
    Inotify out;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& fd : fds.entryList(QDir::Files | QDir::System)) {
        char target[64] = {};
        const ssize_t length = ::readlink(QFile::encodeName(fds.filePath(fd)).constData(), target, sizeof target - 1);
        if (length <= 0 || std::strcmp(target, "anon_inode:inotify") != 0)
            continue;
        ++out.instances;
        QFile info(QStringLiteral("/proc/self/fdinfo/") + fd);
        if (info.open(QIODevice::ReadOnly))
            out.watches += int(info.readAll().count("inotify wd:"));
    }
    return out;
}
