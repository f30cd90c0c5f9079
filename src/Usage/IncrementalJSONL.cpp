#include "Usage/IncrementalJSONL.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Hands out every non-empty line of `taken` (which ends with a newline).
void deliverLines(QByteArrayView taken, const IncrementalJSONL::LineHandler& handler)
{
    qsizetype start = 0;
    while (start < taken.size()) {
        const qsizetype end = taken.indexOf('\n', start);
        if (end > start)
            handler(taken.sliced(start, end - start));
        start = end + 1;
    }
}

std::string localPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

int openForReading(const char* path)
{
    int fd;
    do
        fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY);
    while (fd < 0 && errno == EINTR);
    return fd;
}

} // namespace

quint64 IncrementalJSONL::offset(const std::string& path) const
{
    const auto it = m_offsets.find(path);
    return it == m_offsets.end() ? 0 : it->second;
}

quint64 IncrementalJSONL::offset(const QString& path) const { return offset(localPath(path)); }

bool IncrementalJSONL::hasOffset(const QString& path) const { return m_offsets.contains(localPath(path)); }

void IncrementalJSONL::readNewLines(const QString& path, const LineHandler& handler)
{
    const std::string local = localPath(path);
    const int fd = openForReading(local.c_str());
    if (fd < 0)
        return;
    struct stat info { };
    if (::fstat(fd, &info) == 0)
        readOpen(fd, local, qint64(info.st_size), handler);
    ::close(fd);
}

void IncrementalJSONL::readNewLines(const std::string& path, qint64 size, const LineHandler& handler)
{
    const int fd = openForReading(path.c_str());
    if (fd < 0)
        return;
    readOpen(fd, path, size, handler);
    ::close(fd);
}

quint64 IncrementalJSONL::startOf(const std::string& path, qint64 size) const
{
    const quint64 start = offset(path);
    return size >= 0 && start > quint64(size) ? 0 : start; // truncated or replaced by a shorter file
}

void IncrementalJSONL::setOffset(const std::string& path, quint64 offset) { m_offsets[path] = offset; }

std::optional<quint64> IncrementalJSONL::readLines(const std::string& path, quint64 start, qint64 size,
                                                   QByteArray& buffer, const LineHandler& handler)
{
    const int fd = openForReading(path.c_str());
    if (fd < 0)
        return std::nullopt;
    const quint64 consumed = readOpenFrom(fd, start, size, buffer, handler);
    ::close(fd);
    return consumed;
}

void IncrementalJSONL::readOpen(int fd, const std::string& path, qint64 size, const LineHandler& handler)
{
    if (size < 0)
        return;
    const quint64 start = startOf(path, size);
    if (start == quint64(size))
        return;
    setOffset(path, readOpenFrom(fd, start, size, m_buffer, handler));
}

quint64 IncrementalJSONL::readOpenFrom(int fd, quint64 start, qint64 size, QByteArray& buffer, const LineHandler& handler)
{
    // Reads go straight into one buffer kept from call to call; only an unfinished last line
    // is moved to its front for the next read to complete. Reading stops at `size`: what was
    // appended since is read by the next call.
    qsizetype kept = 0;
    quint64 consumed = start;
    quint64 position = start;
    while (size >= 0 && position < quint64(size)) {
        if (buffer.size() < kept + readSize)
            buffer.resize(kept + readSize);
        const size_t want = size_t(qMin<quint64>(quint64(readSize), quint64(size) - position));
        const ssize_t got = ::pread(fd, buffer.data() + kept, want, off_t(position));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        position += quint64(got);
        // Only the new bytes can hold the last newline; search them backwards.
        const qsizetype newlineInChunk = QByteArrayView(buffer.constData() + kept, got).lastIndexOf('\n');
        if (newlineInChunk < 0) {
            kept += got; // a line longer than one read keeps accumulating
            continue;
        }
        const qsizetype takenSize = kept + newlineInChunk + 1;
        deliverLines(QByteArrayView(buffer.constData(), takenSize), handler);
        consumed += quint64(takenSize);
        kept += got - takenSize;
        std::memmove(buffer.data(), buffer.constData() + takenSize, size_t(kept));
    }
    if (buffer.size() > 2 * readSize)
        buffer = QByteArray(); // don't hold on to the room a very long line took
    return consumed;
}
