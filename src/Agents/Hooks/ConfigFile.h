#pragma once

#include "Support/Failure.h"

#include <QByteArray>
#include <QString>

#include <optional>

// Reading and rewriting the coding agents' own configuration files. Failures carry the file
// system's reason in one sentence, e.g. "Couldn't write /x/settings.json: Permission denied."
namespace ConfigFile {

// The file's bytes; nothing when there is no file.
Result<std::optional<QByteArray>> read(const QString& path);

// Replaces the file in one step, keeping its permissions, and writes through a symbolic link
// (a configuration kept in a dotfiles folder stays there). Creates the folder when missing.
Result<void> write(const QString& path, const QByteArray& bytes, int newFileMode = 0644);

// Copies the file's current bytes beside it as path + ".halvane-backup", with its permissions.
Result<void> backup(const QString& path, const QByteArray& bytes);

// The backup's path.
QString backupPath(const QString& path);

// The reason of the last failed system call, as a sentence ending.
Failure failure(const QString& verb, const QString& path);

} // namespace ConfigFile
