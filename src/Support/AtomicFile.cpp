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

} // namespace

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
