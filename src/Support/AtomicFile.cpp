#include "Support/AtomicFile.h"
#include "Support/AtomicFileRead.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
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

QByteArray folderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

bool syncFolderAt(const QByteArray& folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Where a chain of symbolic links ends (the path itself when it isn't a link). The end may
// not exist yet: writing through a link to a missing file creates that file, as open() would.
std::optional<QByteArray> finalTarget(QByteArray path)
{
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st { };
        if (::lstat(path.constData(), &st) != 0)
            return errno == ENOENT ? std::optional(path) : std::nullopt;
        if (!S_ISLNK(st.st_mode))
            return path;
        QByteArray link(PATH_MAX, Qt::Uninitialized);
        const ssize_t n = ::readlink(path.constData(), link.data(), size_t(link.size()));
        if (n < 0 || n >= link.size())
            return std::nullopt;
        link.truncate(n);
        path = link.startsWith('/') ? link : folderOf(path) + '/' + link;
    }
    errno = ELOOP;
    return std::nullopt;
}

// Root may write anything, yet a file its owner made read-only is still the owner's choice.
bool ownerMayWrite(const QByteArray& path, const struct stat& st)
{
    if (st.st_uid == ::geteuid())
        return st.st_mode & S_IWUSR;
    return ::faccessat(AT_FDCWD, path.constData(), W_OK, AT_EACCESS) == 0;
}

// The permission bits the new file gets: the replaced file's own, or `newFileMode`.
std::optional<mode_t> modeFor(const QByteArray& target, int newFileMode)
{
    struct stat st { };
    if (::lstat(target.constData(), &st) != 0)
        return errno == ENOENT ? std::optional(mode_t(newFileMode)) : std::nullopt;
    if (!S_ISREG(st.st_mode)) {
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return std::nullopt;
    }
    if (!ownerMayWrite(target, st)) {
        errno = EACCES;
        return std::nullopt;
    }
    return mode_t(st.st_mode & 07777);
}

} // namespace

bool writeVia(const QString& tempPath, const QString& path, const QByteArray& data, int mode)
{
    const QByteArray temp = QFile::encodeName(tempPath);
    ::unlink(temp.constData());
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode_t(mode));
    if (fd < 0)
        return false;
    // The umask may have taken bits we asked for, or left bits we didn't.
    bool ok = ::fchmod(fd, mode_t(mode)) == 0;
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

namespace {

// The new bytes under `target`'s name, flushed before and after the rename.
bool renameFlushedOver(const QByteArray& target, const QByteArray& data, mode_t mode)
{
    const QByteArray folder = folderOf(target);
    const QByteArray name = target.mid(target.lastIndexOf('/') + 1);
    // A name of its own per writer: two processes replacing the same file never share a temporary.
    QByteArray temp = folder + "/." + name + ".XXXXXX.tmp";
    const int fd = ::mkostemps(temp.data(), 4, O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = ::fchmod(fd, mode) == 0 && writeAll(fd, data) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok)
        ok = ::rename(temp.constData(), target.constData()) == 0;
    if (!ok) {
        const int reason = errno;
        ::unlink(temp.constData());
        errno = reason;
        return false;
    }
    // The new name is in place; a folder that can't be flushed doesn't undo that.
    syncFolderAt(folder);
    return true;
}

} // namespace

bool replace(const QString& path, const QByteArray& data, int newFileMode)
{
    const auto target = finalTarget(QFile::encodeName(path));
    if (!target)
        return false;
    const auto mode = modeFor(*target, newFileMode);
    if (!mode)
        return false;
    return renameFlushedOver(*target, data, *mode);
}

bool replaceName(const QString& path, const QByteArray& data, int mode)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st { };
    if (::lstat(name.constData(), &st) == 0 && S_ISDIR(st.st_mode)) {
        errno = EISDIR;
        return false;
    }
    return renameFlushedOver(name, data, mode_t(mode));
}

int userFileMode()
{
    // Read, not set and restored: umask() would change it for every thread in between.
    QFile status(QStringLiteral("/proc/self/status"));
    int mask = 022;
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const int value = line.mid(6).trimmed().toInt(&ok, 8);
                if (ok)
                    mask = value;
                break;
            }
        }
    }
    return 0666 & ~mask;
}

bool syncFolder(const QString& folder) { return syncFolderAt(QFile::encodeName(folder)); }

QString reason(int error)
{
    switch (error) {
    case ENOSPC:
        return QStringLiteral("the disk is full");
    case EDQUOT:
        return QStringLiteral("the disk quota is used up");
    case EACCES:
    case EPERM:
        return QStringLiteral("permission denied");
    case EROFS:
        return QStringLiteral("the disk is read-only");
    case EFBIG:
        return QStringLiteral("the file is too large");
    case EIO:
        return QStringLiteral("the disk reported an error");
    case ENOENT:
        return QStringLiteral("the folder it goes in is missing");
    case ENOTDIR:
        return QStringLiteral("a part of its path isn't a folder");
    case EISDIR:
        return QStringLiteral("it is a folder");
    case EINVAL:
        return QStringLiteral("it isn't a regular file");
    case ELOOP:
        return QStringLiteral("its path has too many links");
    case ENAMETOOLONG:
        return QStringLiteral("its name is too long");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("too many files are open");
    case ENOMEM:
        return QStringLiteral("the computer is out of memory");
    default:
        break;
    }
    QString text = QString::fromLocal8Bit(::strerror(error));
    if (text.size() > 1 && text.at(1).isLower())
        text[0] = text.at(0).toLower();
    return text;
}

QString reason(int error, const QString& path)
{
    if (error == ENOTDIR) {
        // The nearest folder on its way that is there and is no folder.
        for (QFileInfo at(QFileInfo(path).absolutePath()); !at.isRoot(); at = QFileInfo(at.absolutePath())) {
            if (at.exists() && !at.isDir())
                return QStringLiteral("%1 is a file, not a folder").arg(at.absoluteFilePath());
        }
    }
    return reason(error);
}

QString saveFailure(const QString& path, int error)
{
    return QStringLiteral("Couldn't save %1: %2.").arg(QFileInfo(path).fileName(), reason(error, path));
}

namespace {

// The final name a temporary of `write` (".NAME.tmp") or `replace` (".NAME.XXXXXX.tmp")
// stands for; both readings of an ambiguous name are offered.
QStringList finalNamesOf(const QString& entry)
{
    static const QLatin1String suffix(".tmp");
    if (!entry.startsWith(u'.') || !entry.endsWith(suffix) || entry.size() <= 1 + suffix.size())
        return {};
    const QString middle = entry.mid(1, entry.size() - 1 - suffix.size());
    QStringList names{middle};
    const qsizetype dot = middle.size() - 7;
    if (dot > 0 && middle.at(dot) == u'.') {
        bool unique = true;
        for (qsizetype i = dot + 1; i < middle.size(); ++i) {
            const QChar c = middle.at(i);
            unique = unique && c.unicode() < 128 && c.isLetterOrNumber();
        }
        if (unique)
            names << middle.left(dot);
    }
    return names;
}

} // namespace

int removeStaleTemporaries(const QString& folder, const std::function<bool(const QString& finalName)>& owns)
{
    const QByteArray where = QFile::encodeName(folder);
    DIR* dir = ::opendir(where.constData());
    if (!dir)
        return 0;
    const qint64 cutoff = QDateTime::currentSecsSinceEpoch() - 60;
    int removed = 0;
    while (const dirent* item = ::readdir(dir)) {
        const QByteArray raw(item->d_name);
        const QString entry = QFile::decodeName(raw);
        const QStringList names = finalNamesOf(entry);
        if (names.isEmpty() || std::none_of(names.begin(), names.end(), owns))
            continue;
        const QByteArray path = where + '/' + raw;
        struct stat st { };
        // Only plain files: a link or a folder of that name isn't a temporary of ours.
        if (::lstat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_mtime > cutoff)
            continue;
        if (::unlink(path.constData()) == 0)
            ++removed;
    }
    ::closedir(dir);
    return removed;
}

int removeStaleTemporaries(const QString& path)
{
    const auto target = finalTarget(QFile::encodeName(path));
    if (!target)
        return 0;
    const QString folder = QFile::decodeName(folderOf(*target));
    const QString name = QFile::decodeName(target->mid(target->lastIndexOf('/') + 1));
    return removeStaleTemporaries(folder, [&](const QString& finalName) { return finalName == name; });
}

std::optional<QByteArray> read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

std::optional<QByteArray> read(const QString& path, qint64 maxBytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    if (file.size() > maxBytes) {
        errno = EFBIG;
        return std::nullopt;
    }
    QByteArray bytes = file.read(maxBytes + 1);
    if (bytes.size() > maxBytes) {
        errno = EFBIG;
        return std::nullopt;
    }
    return bytes;
}

} // namespace AtomicFile
