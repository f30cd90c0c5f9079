#include "Actions/FileOps.h"

#include "Support/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <fcntl.h>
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

enum class ClaimResult { Claimed,
                         Taken,
                         Error };

ClaimResult claim(const QString& path, bool directory)
{
    const QByteArray native = QFile::encodeName(path);
    if (directory) {
        if (::mkdir(native.constData(), 0755) == 0)
            return ClaimResult::Claimed;
    } else {
        const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
            return ClaimResult::Claimed;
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
        // hand back a name that is there already, or the writer would replace someone's file.
        const QFileInfo existing(candidate);
        if (result == ClaimResult::Error && (existing.exists() || existing.isSymLink()))
            continue;
        // On any other error the writer reports the failure with this name.
        return candidate;
    }
}

} // namespace

QString fileName(const QString& path) { return QFileInfo(path).fileName(); }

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
                                      int(suffix.toUtf8().size() + ext.toUtf8().size()) + 16);
    return claimFirst(outputFolder(source), ext, false, [&](int n) {
        QString tag = suffix;
        if (n > 1)
            tag = suffix.isEmpty() ? QString::number(n) : suffix + QLatin1Char(' ') + QString::number(n);
        return tag.isEmpty() ? base : base + QStringLiteral(" (") + tag + QLatin1Char(')');
    });
}

QString claimNamed(const QString& folder, const QString& name, const QString& ext, bool directory)
{
    const QString base = fileNamePart(name, int(ext.toUtf8().size()) + 16);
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
