#pragma once

#include <QByteArrayView>
#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

// Reads only the complete lines appended to a growing JSON-lines file since the last call on
// that file. Every complete line reaches the handler exactly once and in file order (again
// after the file was truncated); an unfinished last line waits for its newline. It knows
// nothing of JSON: each line is passed on as raw bytes, without its newline, never empty.
// Not for concurrent use: each reader belongs to one thread or serial queue.
class IncrementalJSONL final {
public:
    // Small enough that a chunk is still in the core's own cache when its lines are parsed.
    static constexpr qint64 readSize = 256 * 1024;

    using LineHandler = std::function<void(QByteArrayView line)>;

    // Calls `handler` for every new complete line of `path`, synchronously. A file that can't
    // be opened changes nothing; a failing read keeps what was delivered before it.
    void readNewLines(const QString& path, const LineHandler& handler);

    // The same for `path` in the file system's own encoding, whose size a listing has just
    // found to be `size`: the new lines up to that size are read, without asking it again.
    // Folders of thousands of session logs are read this way, with no per-file conversions.
    void readNewLines(const std::string& path, qint64 size, const LineHandler& handler);

    // The byte offset just after the last newline handed out for `path` (0 when none).
    quint64 offset(const QString& path) const;
    quint64 offset(const std::string& path) const;
    bool hasOffset(const QString& path) const;

    // For a reader that hands the reading of many logs to other threads: where the next read of
    // `path`, now `size` bytes long, starts (0 again for a log that shrank), and the offset it
    // reached, set once its lines were handled in order.
    quint64 startOf(const std::string& path, qint64 size) const;
    void setOffset(const std::string& path, quint64 offset);

    // Reads the complete lines of `path` from `start` (the start of a line) up to `size` into
    // `handler`, with `buffer` as the room to read into; touches no reader, so any thread may
    // call it with a buffer of its own. The offset after the last line handed out; nothing when
    // the file can't be opened.
    static std::optional<quint64> readLines(const std::string& path, quint64 start, qint64 size, QByteArray& buffer,
                                            const LineHandler& handler);

private:
    void readOpen(int fd, const std::string& path, qint64 size, const LineHandler& handler);
    static quint64 readOpenFrom(int fd, quint64 start, qint64 size, QByteArray& buffer, const LineHandler& handler);

    std::unordered_map<std::string, quint64> m_offsets;
    QByteArray m_buffer;
};
