#pragma once

#include "Support/Failure.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <optional>

// Reading and rewriting the coding agents' own configuration files. Failures carry the file
// system's reason in one sentence, e.g. "Couldn't write /x/settings.json: Permission denied."
class JsonTree;

namespace ConfigFile {

// Past this, a file is no agent's settings: it is an error, neither read nor ever rewritten.
inline constexpr qint64 MaxBytes = 16LL * 1024 * 1024;

// The file's bytes; nothing when there is no file.
Result<std::optional<QByteArray>> read(const QString& path);

// Replaces the file in one step, keeping its permissions, and writes through a symbolic link
// (a configuration kept in a dotfiles folder stays there). Creates the folder when missing.
Result<void> write(const QString& path, const QByteArray& bytes, int newFileMode = 0644);

// Copies the file's current bytes beside it as path + ".halvane-backup", with its permissions.
Result<void> backup(const QString& path, const QByteArray& bytes);

// The backup's path.
QString backupPath(const QString& path);

// What a configuration file held before our first change to it (its bytes, or nothing when
// there was no file), kept in the data folder until uninstalling gives it back, so that taking
// ours out after any number of installs and upgrades leaves the user's file byte for byte.
// Unknown (no record) for a file changed by a version that kept none.
using Original = std::optional<QByteArray>;
std::optional<Original> original(const QString& path);
// Called before an install writes `path`, with what it holds now: a file without ours is the
// original; one that holds ours keeps the record it has, or, from a version that kept none,
// takes its backup when that holds none of ours (no backup: the file was ours from the start).
void rememberOriginal(const QString& path, const Original& current);
void forgetOriginal(const QString& path);
// Whether the text holds an entry of ours (our hook's command, Codex's chain or our comments).
bool holdsOurs(const QByteArray& bytes);
// After ours were taken out of `path` (which holds `current`, ours in it): the original's bytes are written back
// when `same` says they hold what is left, or the file (and its backup) removed when there was
// none and `same` holds for nothing; true when it did either. False leaves `path` to the caller.
Result<bool> restoreOriginal(const QString& path, const QByteArray& current,
                             const std::function<bool(const Original&)>& same);

// For a JSON file: whether the original, with the members an install starts a file with
// (`base`) where it has none, says what `left` says, lists and objects left empty aside (an
// install adds them; taking ours out may leave them).
std::function<bool(const Original&)> sameJson(const JsonTree& left, const JsonTree& base);

// A record of ours in the data folder (the originals above, the lists Claude Code's settings held
// empty): a JSON object, a few kilobytes. Read within RecordMaxBytes: a file far larger is set
// aside with one log line and reads as an empty record, as does one that isn't a record at all.
inline constexpr qint64 RecordMaxBytes = 64LL * 1024 * 1024;
QJsonObject readRecord(const QString& path);
// Writes `record` over the file; a file there that couldn't be read as a record is kept aside
// first, and where it can't be kept nothing is written (with one log line), so none is lost.
void saveRecord(const QString& path, const QJsonObject& record);

// The reason of the last failed system call, as a sentence ending.
Failure failure(const QString& verb, const QString& path);

} // namespace ConfigFile
