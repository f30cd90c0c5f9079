#include "Agents/Hooks/ConfigFile.h"

#include "Support/AtomicFile.h"
#include "Support/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace ConfigFile {

namespace {

// The permission bits of an existing file, or `fallback`.
int modeOf(const QString& path, int fallback)
{
    struct stat st { };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return fallback;
    return int(st.st_mode & 07777);
}

// Where the bytes really go: the target of a symbolic link, else the path itself.
QString resolved(const QString& path)
{
    const QFileInfo info(path);
    if (info.isSymLink()) {
        const QString target = info.canonicalFilePath();
        if (!target.isEmpty())
            return target;
    }
    return path;
}

} // namespace

Failure failure(const QString& verb, const QString& path)
{
    return Failure{QStringLiteral("Couldn't %1 %2: %3.").arg(verb, path, QString::fromLocal8Bit(std::strerror(errno)))};
}

Result<std::optional<QByteArray>> read(const QString& path)
{
    QFile file(path);
    if (!file.exists())
        return std::optional<QByteArray>();
    errno = 0;
    if (!file.open(QIODevice::ReadOnly))
        return std::unexpected(failure(QStringLiteral("read"), path));
    return std::optional<QByteArray>(file.readAll());
}

Result<void> write(const QString& path, const QByteArray& bytes, int newFileMode)
{
    const QString target = resolved(path);
    const QString folder = QFileInfo(target).absolutePath();
    errno = 0;
    if (!Paths::makePrivateFolder(folder)) {
        if (errno == 0)
            errno = EACCES;
        return std::unexpected(failure(QStringLiteral("create the folder"), folder));
    }
    // The user's own file: on the disk before its name points at it, so a power cut leaves the
    // old settings or the new ones. The replaced file's permissions stay.
    if (!AtomicFile::replace(target, bytes, newFileMode))
        return std::unexpected(failure(QStringLiteral("write"), path));
    return {};
}

QString backupPath(const QString& path) { return path + QStringLiteral(".halvane-backup"); }

Result<void> backup(const QString& path, const QByteArray& bytes)
{
    const QString copy = backupPath(path);
    // A new file with the original's permissions, whatever an older backup had, and on the disk
    // before the original is replaced.
    QFile::remove(copy);
    if (!AtomicFile::replace(copy, bytes, modeOf(path, 0600)))
        return std::unexpected(failure(QStringLiteral("back up"), path));
    return {};
}

} // namespace ConfigFile
