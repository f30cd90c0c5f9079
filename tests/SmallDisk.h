#pragma once

// A real full disk for tests of failed writes: a 256 KiB tmpfs mounted on a folder of the test's
// HOME. The test process takes a mount namespace of its own as it starts (a user namespace too
// when it isn't root), so the mount is seen by it and the processes it starts, and by nothing
// else; it goes with the process. Use HALVANE_SMALL_DISK_TEST_MAIN in place of HALVANE_TEST_MAIN.
// Where the system allows no namespace, `available()` is false and the test skips those cases.

#include "TestHome.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace SmallDisk {

inline bool& entered()
{
    static bool value = false;
    return value;
}

inline bool writeText(const char* path, const QByteArray& text)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, text.constData(), size_t(text.size())) == text.size();
    ::close(fd);
    return ok;
}

// Must run before any thread starts: first in main().
inline void enter()
{
    if (::geteuid() == 0) {
        if (::unshare(CLONE_NEWNS) != 0)
            return;
    } else {
        const QByteArray uid = QByteArray::number(::getuid()), gid = QByteArray::number(::getgid());
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return;
        // The same user inside as outside, with the right to mount in its own namespace.
        writeText("/proc/self/setgroups", "deny");
        if (!writeText("/proc/self/uid_map", uid + ' ' + uid + " 1") || !writeText("/proc/self/gid_map", gid + ' ' + gid + " 1"))
            return;
    }
    entered() = ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

inline bool available() { return entered(); }

// A 256 KiB disk on `folder` (made when missing); `readOnly` mounts it read-only.
inline bool mount(const QString& folder, bool readOnly = false)
{
    if (!available() || !QDir().mkpath(folder))
        return false;
    const QByteArray where = QFile::encodeName(folder);
    return ::mount("tmpfs", where.constData(), "tmpfs", readOnly ? MS_RDONLY : 0, "size=256k,mode=0755") == 0;
}

inline void unmount(const QString& folder)
{
    if (!folder.isEmpty())
        ::umount2(QFile::encodeName(folder).constData(), MNT_DETACH);
}

// Fills what is left of the disk holding `folder` with the file "filler" there.
inline QString fill(const QString& folder)
{
    const QString path = folder + QStringLiteral("/filler");
    QFile filler(path);
    if (filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        const QByteArray block(4096, '\0');
        while (filler.write(block) == block.size()) {
        }
    }
    return path;
}

} // namespace SmallDisk

#define HALVANE_SMALL_DISK_TEST_MAIN(TestObject, AppClass) \
    HALVANE_TEST_MAIN_FIRST(TestObject, AppClass, SmallDisk::enter())
