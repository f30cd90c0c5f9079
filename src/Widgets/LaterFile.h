#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// later.json is shared by the app and `brask later`, each in its own process. Every
// read-modify-write holds an exclusive lock on later.json.lock, and a change is recognised by
// the file's identity, which changes with every atomic replace.
namespace LaterFile {

const QString& path(); // ~/.halvane/later.json

// Past this, later.json is no list the app or `brask` wrote (thousands of long notes stay far
// below it): it is set aside unread, and the list starts anew (StoredList::read).
inline constexpr qint64 MaxBytes = 64LL * 1024 * 1024;
const QString& lockPath(); // ~/.halvane/later.json.lock

struct Stamp {
    quint64 inode = 0;
    qint64 modifiedNs = 0;
    qint64 size = 0;
    bool operator==(const Stamp&) const = default;
};

// The file's identity now; none when it can't be looked at (missing, no access).
std::optional<Stamp> stamp();

// The file's bytes with the identity of exactly the file they came from: a stamp taken apart
// from the read could belong to a newer file and hide it from the next check. Nothing when there
// is no file; `error` (an errno value, with no bytes) when it is there but can't be read.
struct Snapshot {
    QByteArray bytes;
    Stamp stamp;
    int error = 0;
};
std::optional<Snapshot> read();

// Holds the exclusive lock for its lifetime. Where the lock file can't be opened the holder
// goes on unlocked rather than losing the change.
class Lock {
public:
    Lock();
    ~Lock();
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

private:
    int m_fd = -1;
};

} // namespace LaterFile
