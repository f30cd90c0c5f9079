#include "Support/AtomicFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace AtomicFile {

namespace {

bool writeAll(int fd, const QByteArray& data)
{
    const char* p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

// The file a path finally names: symbolic links followed, each relative one from its own
// folder; the path itself when it is no link. Empty for a loop.
QByteArray finalTarget(const QByteArray& path)
{
    QByteArray current = path;
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st {};
        if (::lstat(current.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current;
        QByteArray link(qsizetype(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
        const ssize_t n = ::readlink(current.constData(), link.data(), size_t(link.size()));
        if (n < 0 || n >= link.size())
            return {};
        link.truncate(n);
        if (link.startsWith('/')) {
            current = link;
        } else {
            const qsizetype slash = current.lastIndexOf('/');
            current = (slash >= 0 ? current.left(slash + 1) : QByteArray()) + link;
        }
    }
    errno = ELOOP;
    return {};
}

bool syncFolder(const QByteArray& folder)
{
    const int fd = ::open(folder.isEmpty() ? "." : folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool userMayWrite(const struct stat& st, const QByteArray& path)
{
    if (st.st_uid == ::geteuid())
        return (st.st_mode & S_IWUSR) != 0; // the owner's own bit, whoever else may write
    return ::faccessat(AT_FDCWD, path.constData(), W_OK, AT_EACCESS) == 0;
}

} // namespace

bool replace(const QString& path, const QByteArray& data, int newFileMode)
{
    const QByteArray target = finalTarget(QFile::encodeName(path));
    if (target.isEmpty())
        return false;
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = slash > 0 ? target.left(slash) : slash == 0 ? QByteArray("/") : QByteArray();
    const QByteArray name = slash >= 0 ? target.mid(slash + 1) : target;

    struct stat old {};
    const bool exists = ::stat(target.constData(), &old) == 0;
    if (!exists && errno != ENOENT)
        return false;
    if (exists && !userMayWrite(old, target)) {
        errno = EACCES;
        return false;
    }
    const mode_t mode = exists ? (old.st_mode & 07777) : mode_t(newFileMode);

    QByteArray temp = (folder.isEmpty() ? QByteArray() : folder + '/') + '.' + name + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC); // 0600 until the mode below
    if (fd < 0)
        return false;
    bool ok = true;
    if (exists && (old.st_uid != ::geteuid() || old.st_gid != ::getegid()))
        (void)!::fchown(fd, old.st_uid, old.st_gid); // only where the user may; the bits matter more
    ok = ::fchmod(fd, mode) == 0;
    ok = ok && writeAll(fd, data);
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(temp.constData(), target.constData()) == 0;
    if (!ok) {
        const int reason = errno;
        ::unlink(temp.constData());
        errno = reason;
        return false;
    }
    syncFolder(folder.isEmpty() ? QByteArray(".") : folder);
    return true;
}

bool writeVia(const QString& tempPath, const QString& path, const QByteArray& data, int mode)
{
    const QByteArray temp = QFile::encodeName(tempPath);
    ::unlink(temp.constData());
    const mode_t createMode = mode == KeepDefaultMode ? 0666 : mode_t(mode);
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, createMode);
    if (fd < 0)
        return false;
    bool ok = true;
    if (mode != KeepDefaultMode)
        ok = ::fchmod(fd, mode_t(mode)) == 0; // the umask may have taken bits we asked for
    ok = ok && writeAll(fd, data);
    ok = (::close(fd) == 0) && ok;
    if (ok)
        ok = ::rename(temp.constData(), QFile::encodeName(path).constData()) == 0;
    if (!ok) {
        const int reason = errno; // callers report why the write failed, not why the clean-up did
        ::unlink(temp.constData());
        errno = reason;
    }
    return ok;
}

bool write(const QString& path, const QByteArray& data, int mode)
{
    const QFileInfo info(path);
    const QString temp = info.absolutePath() + QLatin1String("/.") + info.fileName() + QLatin1String(".tmp");
    return writeVia(temp, path, data, mode);
}

std::optional<QByteArray> read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

} // namespace AtomicFile
