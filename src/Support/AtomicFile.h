#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

// Every write of a file that another process reads goes through here: the bytes go to a
// hidden temporary file in the same folder, which is then renamed over the final name, so a
// reader sees either the old file or the new one, never a half-written one.
namespace AtomicFile {

// The mode a file gets where its writer asks for none, whatever the umask: nobody but its owner
// may write it.
inline constexpr int PlainFileMode = 0644;

// Temporary name: "." + final file name + ".tmp" in the same folder.
// `mode` (e.g. 0600) is applied to the file from its creation, before any byte is written,
// whatever the umask. Whatever stood at `path` (a link included) is replaced, never written
// through.
// Nothing is flushed to the disk: meant for files that are rewritten or recreated anyway
// (spool entries, pid and path files, generated scripts). A user's data goes through `replace`.
bool write(const QString& path, const QByteArray& data, int mode = PlainFileMode);

// Same, with an explicit temporary path (which must be in the same folder as `path`).
bool writeVia(const QString& tempPath, const QString& path, const QByteArray& data,
              int mode = PlainFileMode);

// Writes a user's file in place of the old one, so that it survives a power cut and the user's
// own arrangements of it:
// - where `path` is a symbolic link (or a chain of them), the write goes to the final target,
//   atomically in the target's folder, and the link stays a link;
// - the replaced file's permission bits are kept; a new file gets `newFileMode`;
// - the data is flushed to the disk before the rename, and the folder after it;
// - a file the user can't write (e.g. made read-only with chmod 0444) is not replaced, nor is
//   anything that isn't a regular file.
// False, with errno telling why (EACCES for a read-only file), leaves the old file as it was.
bool replace(const QString& path, const QByteArray& data, int newFileMode = 0600);

// A file of the app's own at a fixed name (a script in its data folder that agents run): the file
// or link standing at `path` is replaced by a new file with `mode`, never written through and
// its bits never kept, flushed to the disk as `replace` does. A folder there is left (EISDIR).
bool replaceName(const QString& path, const QByteArray& data, int mode);

// The mode a new file of the user's gets where nothing asks for another: 0666 less the umask.
int userFileMode();

// Flushes a folder's entries (a rename or a new name in it) to the disk.
bool syncFolder(const QString& folder);

// A short plain reason for a write that failed with `error` (an errno value), such as
// "the disk is full", to finish a sentence that names the file.
QString reason(int error);
// The same for a write of `path`; where a folder on its way is a file, that file is named:
// "/home/u/.halvane is a file, not a folder".
QString reason(int error, const QString& path);

// The one sentence a user sees for a save of `path` that failed with `error`:
// "Couldn't save shot.png: the disk is full."
QString saveFailure(const QString& path, int error);

// Removes what writes here left behind when they were cut short (a kill, a power cut): hidden
// temporaries of `write` and `replace` in `folder` whose final name `owns` accepts, untouched
// for a minute, so none is still being written. Nothing else in the folder is touched.
// Returns how many went.
int removeStaleTemporaries(const QString& folder, const std::function<bool(const QString& finalName)>& owns);

// The same for one file's temporaries, in the folder that `replace` writes them to (that of
// the final target where `path` is a link).
int removeStaleTemporaries(const QString& path);

// Reads a whole file, however large; an empty optional when it can't be opened. For the tests:
// what the app reads (its data folder's files, anyone else's) goes through the bounded read of
// AtomicFileRead.h, so a file of gigabytes costs it neither the time nor the memory.
std::optional<QByteArray> read(const QString& path);

} // namespace AtomicFile
