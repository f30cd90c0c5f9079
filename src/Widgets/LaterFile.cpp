#include "Widgets/LaterFile.h"

#include "Support/Paths.h"
#include "Support/StoredList.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace LaterFile {

const QString& path()
{
    static const QString value = Paths::root() + QStringLiteral("/later.json");
    return value;
}

const QString& lockPath()
{
    static const QString value = path() + QStringLiteral(".lock");
    return value;
}

namespace {

Stamp stampOf(const struct stat& st)
{
    return Stamp{quint64(st.st_ino), qint64(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec,
                 qint64(st.st_size)};
}

} // namespace

std::optional<Stamp> stamp()
{
    struct stat st { };
    if (::stat(QFile::encodeName(path()).constData(), &st) != 0)
        return std::nullopt;
    return stampOf(st);
}

std::optional<Snapshot> read()
{
    struct stat st { };
    StoredList::FileRead file = StoredList::read(path(), &st, MaxBytes);
    if (file.missing())
        return std::nullopt;
    if (!file.bytes)
        return Snapshot{{}, stamp().value_or(Stamp{}), file.error};
    return Snapshot{std::move(*file.bytes), stampOf(st)};
}

namespace {

// Never through a link: one planted in the lock's place would have the lock made wherever it
// points. Such a link is none of ours, so it goes and the lock file takes its place.
int openLockFile()
{
    const QByteArray name = QFile::encodeName(lockPath());
    constexpr int flags = O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC;
    const int fd = ::open(name.constData(), flags, 0600);
    if (fd >= 0 || errno != ELOOP)
        return fd;
    struct stat st { };
    if (::lstat(name.constData(), &st) == 0 && S_ISLNK(st.st_mode))
        ::unlink(name.constData());
    return ::open(name.constData(), flags, 0600);
}

} // namespace

Lock::Lock()
{
    m_fd = openLockFile();
    if (m_fd < 0)
        return;
    while (::flock(m_fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            ::close(m_fd);
            m_fd = -1;
            return;
        }
    }
}

Lock::~Lock()
{
    if (m_fd >= 0)
        ::close(m_fd); // closing releases the lock
}

} // namespace LaterFile
