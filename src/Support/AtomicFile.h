#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Every write of a file that another process reads goes through here: the bytes go to a
// hidden temporary file in the same folder, which is then renamed over the final name, so a
// reader sees either the old file or the new one, never a half-written one.
namespace AtomicFile {

inline constexpr int KeepDefaultMode = -1;

// Temporary name: "." + final file name + ".tmp" in the same folder.
// `mode` (e.g. 0600) is applied to the file from its creation, before any byte is written.
bool write(const QString& path, const QByteArray& data, int mode = KeepDefaultMode);

// Same, with an explicit temporary path (which must be in the same folder as `path`).
bool writeVia(const QString& tempPath, const QString& path, const QByteArray& data,
              int mode = KeepDefaultMode);

// Replaces a file that other programs own or share, as they left it: where `path` is a
// symbolic link, the write goes to the link's final target, atomically in the target's folder
// (the link stays a link); the replaced file's permission bits (and, where allowed, its owner
// and group) are kept, and a new file gets `newFileMode`. The data and then the folder are
// synced, so a crash leaves the old file or the new one. False, with the old file untouched,
// on any failure, and for a file its user has no write permission for.
bool replace(const QString& path, const QByteArray& data, int newFileMode = 0600);

// Reads a whole file; an empty optional when it can't be opened.
std::optional<QByteArray> read(const QString& path);

} // namespace AtomicFile
