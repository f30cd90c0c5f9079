#pragma once

// The order in which writes reach the disk, seen by standing in for fsync and rename: the
// static libraries' calls bind to these definitions in the test executable. Include it in one
// file of a test executable only.

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QStringList>

#include <dlfcn.h>
#include <functional>

namespace DiskOrder {

inline QMutex lock;
inline bool recording = false;
inline QStringList calls;

inline QString nameOfDescriptor(int fd)
{
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/fd/%1").arg(fd))).fileName();
}

inline void note(const QString& call)
{
    const QMutexLocker locked(&lock);
    if (recording)
        calls << call;
}

// The calls `work` made, by file name: "fsync <name>" and "rename <from> <to>".
inline QStringList during(const std::function<void()>& work)
{
    {
        const QMutexLocker locked(&lock);
        calls.clear();
        recording = true;
    }
    work();
    const QMutexLocker locked(&lock);
    recording = false;
    return calls;
}

// Whether the file that was renamed to `name` last had its bytes flushed before that rename:
// after a power cut the name then never points at bytes that never reached the disk.
inline bool flushedBeforeNamed(const QStringList& calls, const QString& name)
{
    for (qsizetype i = calls.size() - 1; i >= 0; --i) {
        const QStringList words = calls[i].split(u' ');
        if (words.value(0) == QLatin1String("rename") && words.value(2) == name)
            return calls.mid(0, i).contains(QStringLiteral("fsync ") + words.value(1));
    }
    return false;
}

} // namespace DiskOrder

extern "C" int fsync(int fd)
{
    DiskOrder::note(QStringLiteral("fsync ") + DiskOrder::nameOfDescriptor(fd));
    using Fsync = int (*)(int);
    static const auto real = reinterpret_cast<Fsync>(::dlsym(RTLD_NEXT, "fsync"));
    return real(fd);
}

extern "C" int rename(const char* from, const char* to) noexcept
{
    DiskOrder::note(QStringLiteral("rename %1 %2").arg(QFileInfo(QString::fromLocal8Bit(from)).fileName(), QFileInfo(QString::fromLocal8Bit(to)).fileName()));
    using Rename = int (*)(const char*, const char*);
    static const auto real = reinterpret_cast<Rename>(::dlsym(RTLD_NEXT, "rename"));
    return real(from, to);
}
