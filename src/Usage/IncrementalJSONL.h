#pragma once

#include <QByteArrayView>
#include <QString>

#include <functional>
#include <string>
#include <unordered_map>

// Reads only the complete lines appended to a growing JSON-lines file since the last call on
// that file. Every complete line reaches the handler exactly once and in file order (again
// after the file was truncated); an unfinished last line waits for its newline. It knows
// nothing of JSON: each line is passed on as raw bytes, without its newline, never empty.
// Not for concurrent use: each reader belongs to one thread or serial queue.
class IncrementalJSONL final {
public:
    IncrementalJSONL() = default;
    ~IncrementalJSONL();
    IncrementalJSONL(const IncrementalJSONL&) = delete;
    IncrementalJSONL& operator=(const IncrementalJSONL&) = delete;

    // Small enough that a chunk is still in the core's own cache when its lines are parsed.
    static constexpr qint64 readSize = 256 * 1024;

    using LineHandler = std::function<void(QByteArrayView line)>;

    // Calls `handler` for every new complete line of `path`, synchronously. A file that can't
    // be opened changes nothing; a failing read keeps what was delivered before it.
    void readNewLines(const QString& path, const LineHandler& handler);

    // The same for `path` in the file system's own encoding, whose size a listing has just
    // found to be `size`: the new lines up to that size are read, without asking it again.
    // Folders of thousands of session logs are read this way, with no per-file conversions:
    // the folder of the last log read stays open, and the next log in the same folder is
    // opened relative to it, so the kernel doesn't walk the whole path again for every log.
    void readNewLines(const std::string& path, qint64 size, const LineHandler& handler);

    // Lets go of the folder kept open by the last call above. A pass over a listing ends with
    // it, so that a folder moved or replaced before the next pass is looked up again by path.
    void closeFolder();

    // The byte offset just after the last newline handed out for `path` (0 when none).
    quint64 offset(const QString& path) const;
    quint64 offset(const std::string& path) const;
    bool hasOffset(const QString& path) const;

private:
    void readOpen(int fd, const std::string& path, qint64 size, const LineHandler& handler);
    int openInFolder(const std::string& path);

    std::unordered_map<std::string, quint64> m_offsets;
    QByteArray m_buffer;
    std::string m_folder; // the folder `m_folderFd` was opened as, without its last slash
    int m_folderFd = -1;
};
