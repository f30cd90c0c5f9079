#include "Support/StoredList.h"

#include "Support/AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

#include <algorithm>
#include <cerrno>
#include <cmath>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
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

namespace {

bool renameTo(const QString& path, const QString& aside);

QString sizeText(qint64 bytes)
{
    return bytes >= 1'000'000'000 ? QStringLiteral("%1 GB").arg(double(bytes) / 1e9, 0, 'f', 1)
                                  : QStringLiteral("%1 MB").arg(double(bytes) / 1e6, 0, 'f', 1);
}

// The file at `path` that proved to be `st`, far too large for its store, renamed aside; a file
// that took its name meanwhile stays where it is.
FileRead setAsideTooLarge(const QString& path, const struct stat& st)
{
    struct stat now { };
    const QString aside = asidePath(path);
    if (::stat(QFile::encodeName(path).constData(), &now) == 0 && now.st_ino == st.st_ino && now.st_dev == st.st_dev
        && renameTo(path, aside)) {
        AtomicFile::syncFolder(QFileInfo(path).absolutePath());
        Log::line(QStringLiteral("%1 is %2, far more than is ever written there; it is kept as %3 and a new one was started")
                      .arg(path, sizeText(qint64(st.st_size)), aside));
        FileRead result;
        result.setAside = aside;
        return result;
    }
    Log::line(QStringLiteral("%1 is %2, far more than is ever written there, and it couldn't be kept aside (%3); it is left as it is")
                  .arg(path, sizeText(qint64(st.st_size)), qt_error_string(errno)));
    return FileRead{std::nullopt, EFBIG, std::nullopt};
}

} // namespace

FileRead read(const QString& path, struct stat* info, qint64 maxBytes)
{
    // Not blocking: a pipe in the file's place is refused below rather than waited on.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    // A file where a folder on its way is a file can't be there at all: it is missing, with
    // nothing to keep aside, and writing it says why it can't be made.
    if (fd < 0)
        return FileRead{std::nullopt, errno == ENOENT || errno == ENOTDIR ? 0 : errno, std::nullopt};
    FileRead result;
    struct stat st { };
    if (::fstat(fd, &st) != 0)
        result.error = errno;
    else if (!S_ISREG(st.st_mode))
        result.error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    else if (maxBytes >= 0 && st.st_size > maxBytes) {
        ::close(fd);
        return setAsideTooLarge(path, st);
    }
    QByteArray bytes;
    if (result.error == 0)
        bytes.reserve(qsizetype(st.st_size) + 1);
    while (result.error == 0) {
        char chunk[65536];
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            result.error = errno;
        else if (n == 0)
            break;
        else
            bytes.append(chunk, n);
        // Grown past the bound since its size was taken: as large as one that was.
        if (maxBytes >= 0 && bytes.size() > maxBytes) {
            ::close(fd);
            st.st_size = bytes.size();
            return setAsideTooLarge(path, st);
        }
    }
    ::close(fd);
    if (result.error != 0)
        return result;
    if (info)
        *info = st;
    result.bytes = std::move(bytes);
    return result;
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

void logUnreadable(const QString& path, int error)
{
    Log::line(QStringLiteral("%1 can't be read (%2)").arg(path, qt_error_string(error)));
}

namespace {

bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Where each element of the JSON array in `bytes` starts and ends, read as the parser read it:
// only strings, brackets and commas at the top level count.
QList<std::pair<qsizetype, qsizetype>> elementSpans(const QByteArray& bytes)
{
    QList<std::pair<qsizetype, qsizetype>> spans;
    qsizetype i = 0;
    while (i < bytes.size() && blank(bytes[i]))
        ++i;
    if (i == bytes.size() || bytes[i] != '[')
        return spans;
    int depth = 0;
    bool inString = false;
    qsizetype start = -1, end = -1;
    for (++i; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            end = i + 1;
            continue;
        }
        if (blank(c))
            continue;
        if (depth == 0 && (c == ',' || c == ']')) {
            if (start >= 0)
                spans.append({start, end});
            start = -1;
            if (c == ']')
                break;
            continue;
        }
        if (start < 0)
            start = i;
        end = i + 1;
        if (c == '"')
            inString = true;
        else if (c == '[' || c == '{')
            ++depth;
        else if (c == ']' || c == '}')
            --depth;
    }
    return spans;
}

} // namespace

QByteArray elementsAsWritten(const QByteArray& bytes, const QJsonArray& array, const QList<qsizetype>& indexes)
{
    if (indexes.isEmpty())
        return {};
    const auto spans = elementSpans(bytes);
    QByteArrayList elements;
    for (const qsizetype i : indexes) {
        if (spans.size() == array.size())
            elements << bytes.mid(spans[i].first, spans[i].second - spans[i].first);
        else // never for what the parser accepted; its own writing of the value then
            elements << QJsonDocument(QJsonArray{array.at(i)}).toJson(QJsonDocument::Compact).chopped(1).mid(1);
    }
    return "[\n" + elements.join(",\n") + "\n]\n";
}

QString asidePath(const QString& path, const QDateTime& now)
{
    const QString base = path + QStringLiteral(".unreadable-") + now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString candidate = base;
    for (int n = 2; QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink(); ++n)
        candidate = base + QLatin1Char('-') + QString::number(n);
    return candidate;
}

namespace {

// A copy of the bytes rather than a rename: where the file is a link into a synced folder, or
// has the user's own mode, the new file still goes where the old one was.
bool copyTo(const QString& aside, const QByteArray& bytes)
{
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
        const int reason = errno;
        QFile::remove(aside);
        errno = reason;
    }
    return ok;
}

// A file whose bytes can't be read can't be copied: it is renamed instead (a link is moved as
// the link, so what it points at stays as it is), never over a name that is taken.
bool renameTo(const QString& path, const QString& aside)
{
    const QByteArray from = QFile::encodeName(path), to = QFile::encodeName(aside);
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    // A file system without the flag: the name asidePath chose was free a moment ago.
    return (errno == EINVAL || errno == ENOSYS) && ::rename(from.constData(), to.constData()) == 0;
}

} // namespace

std::optional<QString> keepAside(const QString& path, const std::optional<QByteArray>& bytes)
{
    const QString aside = asidePath(path);
    if (!(bytes ? copyTo(aside, *bytes) : renameTo(path, aside))) {
        const QString why = qt_error_string(errno);
        Log::line(QStringLiteral("%1 can't be read, and it couldn't be kept aside (%2); it is left as it is").arg(path, why));
        return std::nullopt;
    }
    if (!bytes)
        AtomicFile::syncFolder(QFileInfo(path).absolutePath());
    Log::line(keptAsideNotice(path, aside));
    return aside;
}

std::optional<QString> keepElementsAside(const QString& path, const QByteArray& elements)
{
    const QString aside = asidePath(path);
    const qsizetype count = QJsonDocument::fromJson(elements).array().size();
    const QString what = count == 1 ? QStringLiteral("1 element that can't be read") : QStringLiteral("%1 elements that can't be read").arg(count);
    if (!copyTo(aside, elements)) {
        Log::line(QStringLiteral("%1: %2 couldn't be kept aside (%3); the file is left as it is").arg(path, what, qt_error_string(errno)));
        return std::nullopt;
    }
    Log::line(QStringLiteral("%1: %2 %3 kept as %4").arg(QFileInfo(path).fileName(), what, count == 1 ? QStringLiteral("is") : QStringLiteral("are"), aside));
    return aside;
}

QString keptAsideNotice(const QString& path, const QString& aside)
{
    return QStringLiteral("%1 couldn't be read; it is kept as %2 and a new one was started")
        .arg(QFileInfo(path).fileName(), aside);
}

} // namespace StoredList
