#include "Support/StoredList.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

#include <algorithm>
#include <cerrno>
#include <cmath>

#include <fcntl.h>
#include <unistd.h>

namespace StoredList {

qint64 earliestMs()
{
    static const qint64 ms = QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    return ms;
}

qint64 latestMs()
{
    static const qint64 ms = QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59), Qt::UTC).toMSecsSinceEpoch();
    return ms;
}

QDateTime bounded(const QDateTime& date)
{
    if (!date.isValid())
        return date;
    const qint64 ms = date.toMSecsSinceEpoch();
    if (ms < earliestMs())
        return QDateTime::fromMSecsSinceEpoch(earliestMs(), Qt::UTC);
    if (ms > latestMs())
        return QDateTime::fromMSecsSinceEpoch(latestMs(), Qt::UTC);
    return date;
}

std::optional<qint64> msFromSeconds(double seconds, qint64 epochMs)
{
    if (!std::isfinite(seconds))
        return std::nullopt;
    // Clamped as a double first: the range is far inside what qint64 holds.
    const double ms = std::clamp(std::round(seconds * 1000.0), double(earliestMs() - epochMs),
                                 double(latestMs() - epochMs));
    return epochMs + qint64(ms);
}

std::optional<QJsonArray> parseArray(const QByteArray& bytes, const QString& path)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error == QJsonParseError::NoError && doc.isArray())
        return doc.array();
    const QString why = error.error != QJsonParseError::NoError
        ? QStringLiteral("%1 at byte %2").arg(error.errorString()).arg(error.offset)
        : QStringLiteral("not a JSON array");
    Log::line(QStringLiteral("%1 can't be read (%2)").arg(path, why));
    return std::nullopt;
}

void logSkipped(const QString& path, qsizetype index)
{
    Log::line(QStringLiteral("%1: skipped element %2, which can't be read").arg(path).arg(index + 1));
}

QString asidePath(const QString& path, const QDateTime& now)
{
    const QString base = path + QStringLiteral(".unreadable-") + now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString candidate = base;
    for (int n = 2; QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink(); ++n)
        candidate = base + QLatin1Char('-') + QString::number(n);
    return candidate;
}

std::optional<QString> keepAside(const QString& path, const QByteArray& bytes)
{
    // A copy of the bytes rather than a rename: where the file is a link into a synced folder,
    // or has the user's own mode, the new file still goes where the old one was.
    const QString aside = asidePath(path);
    const int fd = ::open(QFile::encodeName(aside).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    bool ok = fd >= 0;
    for (qsizetype done = 0; ok && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        done += ok ? n : 0;
    }
    ok = ok && ::fsync(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    if (!ok) {
        const QString why = qt_error_string(errno);
        QFile::remove(aside);
        Log::line(QStringLiteral("%1 can't be read, and a copy couldn't be kept (%2); it is left as it is").arg(path, why));
        return std::nullopt;
    }
    Log::line(keptAsideNotice(path, aside));
    return aside;
}

QString keptAsideNotice(const QString& path, const QString& aside)
{
    return QStringLiteral("%1 couldn't be read; it is kept as %2 and a new one was started")
        .arg(QFileInfo(path).fileName(), aside);
}

} // namespace StoredList
