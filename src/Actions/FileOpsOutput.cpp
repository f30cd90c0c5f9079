#include "Actions/FileOps.h"
#include "Actions/OutputClaim.h"

#include "Support/AtomicFile.h"
#include "Support/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <fcntl.h>
#include <stdio.h>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace FileOps {

namespace {

constexpr int nameMaxBytes = 255;

bool under(const QString& path, const QString& folder)
{
    const QString p = QDir::cleanPath(path);
    const QString f = QDir::cleanPath(folder);
    if (f.isEmpty())
        return false;
    return p == f || p.startsWith(f.endsWith(QLatin1Char('/')) ? f : f + QLatin1Char('/'));
}

// Cuts `text` (by whole characters) until its UTF-8 form fits in `bytes`.
QString fitBytes(QString text, int bytes)
{
    while (!text.isEmpty() && text.toUtf8().size() > bytes) {
        text.chop(1);
        if (!text.isEmpty() && text.back().isHighSurrogate())
            text.chop(1);
    }
    return text;
}

// The working name and the " (n)" a taken name gets: room kept for both in every name made here.
constexpr int workingReserveBytes = 12;

enum class ClaimResult { Claimed,
                         Taken,
                         Error };

bool present(const QString& path)
{
    struct stat st { };
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// Claims `path`'s working file (or folder): the final name stays free until the result is whole.
ClaimResult claim(const QString& path, bool directory)
{
    if (present(path))
        return ClaimResult::Taken;
    const QByteArray native = QFile::encodeName(workingPath(path));
    if (directory) {
        if (::mkdir(native.constData(), 0755) == 0)
            return ClaimResult::Claimed;
    } else {
        for (int attempt = 0; attempt < 2; ++attempt) {
            const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (fd >= 0) {
                ::close(fd);
                return ClaimResult::Claimed;
            }
            // A working file untouched for a day was left by a writer that was cut short (a
            // kill, a power cut): its name is free again.
            const int openError = errno;
            struct stat st { };
            if (openError != EEXIST || ::lstat(native.constData(), &st) != 0 || !S_ISREG(st.st_mode)
                || st.st_mtime > ::time(nullptr) - 86400 || ::unlink(native.constData()) != 0) {
                errno = openError;
                break;
            }
        }
    }
    return errno == EEXIST ? ClaimResult::Taken : ClaimResult::Error;
}

// Tries names made by `nameFor(n)` for n = 1, 2, … and claims the first free one.
template <typename NameFor>
QString claimFirst(const QString& folder, const QString& ext, bool directory, NameFor nameFor)
{
    const QString dotExt = ext.isEmpty() ? QString() : QLatin1Char('.') + ext;
    for (int n = 1;; ++n) {
        const QString candidate = folder + QLatin1Char('/') + nameFor(n) + dotExt;
        const ClaimResult result = claim(candidate, directory);
        if (result == ClaimResult::Taken)
            continue;
        // Some errors (out of file handles) come before the kernel looks at the name: never
        // hand back a name whose working file is there already, or two writers would share it.
        if (result == ClaimResult::Error && present(workingPath(candidate)))
            continue;
        // On any other error the writer reports the failure with this name.
        return candidate;
    }
}

bool renameFree(const QString& from, const QString& to)
{
    const QByteArray a = QFile::encodeName(from), b = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the flag: the name was free a moment ago.
    if (present(to)) {
        errno = EEXIST;
        return false;
    }
    return ::rename(a.constData(), b.constData()) == 0;
}

} // namespace

QString fileName(const QString& path) { return QFileInfo(path).fileName(); }

QString workingPath(const QString& finalPath)
{
    const QFileInfo info(finalPath);
    const QString suffix = info.suffix();
    const QString name = info.fileName();
    const QString stem = suffix.isEmpty() ? name : name.chopped(suffix.size() + 1);
    // The extension stays last: writers that go by it (an image's format) still find it.
    return info.path() + QStringLiteral("/.") + stem + QStringLiteral(".partial")
        + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
}

QString outputFolder(const QString& source)
{
    const QString folder = QFileInfo(source).absolutePath();
    const bool divert = under(folder, Paths::root()) || under(folder, QDir::tempPath())
        || !QFileInfo(folder).isWritable();
    if (!divert)
        return folder;
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (downloads.isEmpty())
        return folder;
    QDir().mkpath(downloads);
    return downloads;
}

QString fileNamePart(const QString& typed, int reserveBytes)
{
    QString clean;
    clean.reserve(typed.size());
    for (const QChar c : typed) {
        if (c == QLatin1Char('/') || c.category() == QChar::Other_Control)
            continue;
        clean.append(c);
    }
    return fitBytes(clean, nameMaxBytes - reserveBytes);
}

QString output(const QString& source, const QString& suffix, const QString& ext)
{
    const QFileInfo info(source);
    const QString base = fileNamePart(info.completeBaseName().isEmpty() ? info.fileName() : info.completeBaseName(),
                                      int(suffix.toUtf8().size() + ext.toUtf8().size()) + 16 + workingReserveBytes);
    return claimFirst(outputFolder(source), ext, false, [&](int n) {
        QString tag = suffix;
        if (n > 1)
            tag = suffix.isEmpty() ? QString::number(n) : suffix + QLatin1Char(' ') + QString::number(n);
        return tag.isEmpty() ? base : base + QStringLiteral(" (") + tag + QLatin1Char(')');
    });
}

QString claimNamed(const QString& folder, const QString& name, const QString& ext, bool directory)
{
    const QString base = fileNamePart(name, int(ext.toUtf8().size()) + 16 + workingReserveBytes);
    return claimFirst(folder, ext, directory, [&](int n) {
        return n == 1 ? base : base + QStringLiteral(" (") + QString::number(n) + QLatin1Char(')');
    });
}

qint64 fileSize(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() ? info.size() : 0;
}

} // namespace FileOps

OutputClaim::OutputClaim(QString finalPath)
    : final_(std::move(finalPath))
    , working_(final_.isEmpty() ? QString() : FileOps::workingPath(final_))
{
}

OutputClaim::~OutputClaim()
{
    if (kept_ || working_.isEmpty())
        return;
    if (QFileInfo(working_).isDir() && !QFileInfo(working_).isSymLink())
        QDir(working_).removeRecursively();
    else
        QFile::remove(working_);
}

std::unexpected<Failure> OutputClaim::failed(const Failure& failure) const
{
    if (working_.isEmpty())
        return std::unexpected(failure);
    return fail(QString(failure.message).replace(QFileInfo(working_).fileName(), QFileInfo(final_).fileName()));
}

Result<QString> OutputClaim::keep()
{
    const QFileInfo info(final_);
    const QString suffix = info.suffix();
    const QString stem = suffix.isEmpty() ? final_ : final_.chopped(suffix.size() + 1);
    // Another program may have taken the name while this was made: the next free one then.
    for (int n = 1; n < 1000; ++n) {
        const QString name = n == 1 ? final_
                                    : stem + QStringLiteral(" (%1)").arg(n) + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
        if (FileOps::renameFree(working_, name)) {
            kept_ = true;
            final_ = name;
            return name;
        }
        if (errno != EEXIST)
            break;
    }
    return fail(AtomicFile::saveFailure(final_, errno));
}
